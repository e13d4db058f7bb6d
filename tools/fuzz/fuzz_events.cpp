// Game-service events as the host delivers them, through the application
// manager's event handling and its listeners.
#include "FuzzTarget.h"

#include "app/AppManager.h"
#include "app/VxPlayGameListener.h"
#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

namespace {

// A listener that reads what it is given, as the scenes do.
class ReadingListener : public VxPlayGameListener
{
public:
    void onMessage(std::string message) override { seen += message.size(); }
    void onSetData(std::string data) override { seen += data.size(); }
    void onError(std::string message) override { seen += message.size(); }
    std::size_t seen = 0;
};

AppManager* manager()
{
    static AppManager* shared = [] {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(fuzz::scratchFolder() + "data");
        files->setResourceRoot(fuzz::scratchFolder() + "res");
        engine::UserDefault::getInstance()->reloadFromPath(fuzz::scratchFolder() + "data/" +
                                                           engine::UserDefault::FILE_NAME);
        AppManager* m = AppManager::sharedAppManager();
        static ReadingListener listener;
        m->addVxPlayGameListener(&listener);
        return m;
    }();
    return shared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    manager()->VxPlayGameMessageEnd(fuzz::text(data, size));
    engine::AutoreleasePool::getInstance()->drain();
    return 0;
}
