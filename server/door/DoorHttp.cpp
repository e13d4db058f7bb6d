#include "server/door/DoorHttp.h"

#include "server/door/DoorService.h"
#include "server/door/DoorStore.h"

#include "app/DoorEnvelope.h"

// Without the compression classes: zlib.h's macros (Z_OK ...) clash with our names.
#undef CPPHTTPLIB_ZLIB_SUPPORT
#undef CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include <pthread.h>
#include <sys/socket.h>

namespace {

// Debian's build fixes the listen backlog at 5; bursts of new connections
// would wait out SYN retries (about a second each).
constexpr int LISTEN_BACKLOG = 1024;

bool isHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':' || c == '[' || c == ']';
}

// Where this request reached us, for the picture addresses sent back to it.
std::string pictureBase(const httplib::Request& request, const DoorHttpOptions& options, bool tls)
{
    if (!options.publicUrl.empty())
        return options.publicUrl;
    std::string host = request.get_header_value("Host");
    bool usable = !host.empty() && host.size() <= 255;
    for (char c : host)
        usable = usable && isHostChar(c);
    if (!usable)
        host = options.host + ":" + std::to_string(options.port);
    return std::string(tls ? "https://" : "http://") + host;
}

// Written whole under a temporary name, then renamed: a reader never sees half a number.
bool writePortFile(const std::string& path, int port)
{
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << port << "\n";
        if (!out.flush())
            return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace

int runDoorHttp(DoorService& service, DoorStore& store, const DoorHttpOptions& options)
{
    bool tls = !options.certFile.empty();
    std::unique_ptr<httplib::Server> server;
    if (tls) {
        auto secure = std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
        if (!secure->is_valid()) {
            std::fprintf(stderr, "pocketpool-door: cannot use certificate %s with key %s\n", options.certFile.c_str(),
                         options.keyFile.c_str());
            return 1;
        }
        server = std::move(secure);
    } else {
        server = std::make_unique<httplib::Server>();
    }
    int threads = options.threads;
    server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server->set_tcp_nodelay(true);
    server->set_keep_alive_max_count(10000);
    // An envelope over the cap is refused before it is read (413).
    server->set_payload_max_length(door::MAX_BODY + 2);
    int listenFd = -1;
    server->set_socket_options([&listenFd](socket_t sock) {
        httplib::default_socket_options(sock);
        listenFd = sock;
    });

    server->Post(door::PATH, [&](const httplib::Request& request, httplib::Response& response) {
        DoorService::Answer answer = service.answer(request.body, pictureBase(request, options, tls));
        response.status = answer.status;
        response.set_content(answer.body, "text/plain");
    });
    server->Get(R"(/pictures/([A-Za-z0-9_.-]+))", [&](const httplib::Request& request, httplib::Response& response) {
        std::optional<std::string> bytes = store.picture(request.matches[1]);
        if (!bytes) {
            response.status = 404;
            response.set_content("no such picture\n", "text/plain");
            return;
        }
        response.set_header("Cache-Control", "max-age=86400");
        response.set_content(*bytes, "image/png");
    });

    int port = options.port;
    if (port == 0) {
        port = server->bind_to_any_port(options.host);
        if (port <= 0) {
            std::fprintf(stderr, "pocketpool-door: cannot listen on %s\n", options.host.c_str());
            return 1;
        }
    } else if (!server->bind_to_port(options.host, port)) {
        std::fprintf(stderr, "pocketpool-door: cannot listen on %s:%d (in use?)\n", options.host.c_str(), port);
        return 1;
    }
    if (listenFd >= 0)
        ::listen(listenFd, LISTEN_BACKLOG);

    // SIGINT and SIGTERM stop the server from a thread of their own.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server->stop();
    });

    if (!options.portFile.empty() && !writePortFile(options.portFile, port))
        std::fprintf(stderr, "pocketpool-door: cannot write %s\n", options.portFile.c_str());
    std::printf("pocketpool-door: serving %s://%s:%d%s\n", tls ? "https" : "http", options.host.c_str(), port,
                door::PATH);
    std::fflush(stdout);
    server->listen_after_bind();
    // The stopper may still wait when the loop ended on its own.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}
