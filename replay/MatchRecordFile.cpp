/*
 * Turns a recorded match into JSON text and back. Writing builds one JSON tree for the match,
 * hashes its compact form together with the physics fingerprint and prints both in an indented
 * document. Reading goes from the outside in: size, JSON syntax, format and version, checksum,
 * then the values of the match, and last whether the physics are those of this build. The value
 * readers stop at the first fault by throwing Bad, which fromText() catches and turns into the
 * result's reason.
 */
#include "replay/MatchRecordFile.h"

#include "replay/Fnv64.h"
#include "replay/PhysicsFingerprint.h"
#include "replay/RecordTable.h"
#include "physics/TurnResult.h"

#include <json/json.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>

namespace {
constexpr double MAX_COORD = 3000.0;   // table px; parked balls stand up to y 1770
constexpr double MAX_FORCE = 100.0001; // power 100 along a unit aim, with rounding
constexpr double MAX_TIP = 14.625;     // table px, the ball's radius
constexpr size_t MAX_NAME = 64;
constexpr int MAX_STAGE_VALUE = 999;

// The checksum is taken over this text, so it must come out the same before saving and after
// loading. 17 significant digits bring each double back unchanged, and jsoncpp keeps an object's
// members sorted by name, so neither the file's indentation nor its field order matters.
std::string compact(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["precision"] = 17;
    return Json::writeString(b, v);
}

// The fingerprint is hashed with the match, so that a change to either one shows. The format and
// version fields are not covered; fromText() compares them directly.
std::string checksumOf(const std::string& physics, const Json::Value& match)
{
    const std::string text = physics + "\n" + compact(match);
    Fnv64 hash;
    hash.add(text.data(), text.size());
    return hash.hex();
}

Json::Value pair(double a, double b)
{
    Json::Value v(Json::arrayValue);
    v.append(a);
    v.append(b);
    return v;
}

Json::Value tableJson(const RecordTable& t)
{
    Json::Value v(Json::arrayValue);
    for (const RecordBall& b : t) {
        // A ball is [x, y, onTable]; its number is its place in the list.
        Json::Value ball = pair(b.x, b.y);
        ball.append(b.onTable);
        v.append(ball);
    }
    return v;
}

// Coordinates go out in table px, already converted from the stage file. The loops run to the
// counts and not to the list sizes, since QuestData::init() zeroes the counts but keeps the lists.
Json::Value stageJson(const QuestData& s)
{
    Json::Value v(Json::objectValue);
    v["mission"] = s.missionKind;
    v["shots"] = s.shotsLeft;
    v["cue"] = pair(s.cueX, s.cueY);
    v["keyBall"] = s.keyBall;
    v["keyBallAt"] = pair(s.keyBallX, s.keyBallY);
    Json::Value balls(Json::arrayValue);
    for (int i = 0; i < s.ballCount; ++i)
        balls.append(pair(s.ballX[size_t(i)], s.ballY[size_t(i)]));
    v["balls"] = balls;
    Json::Value pockets(Json::arrayValue);
    for (int p : s.pocketOpen)
        pockets.append(p);
    v["pockets"] = pockets;
    Json::Value boxes(Json::arrayValue);
    for (int i = 0; i < s.boxCount; ++i) {
        Json::Value b = pair(s.boxX[size_t(i)], s.boxY[size_t(i)]);
        b.append(s.boxHits[size_t(i)]);
        boxes.append(b);
    }
    v["boxes"] = boxes;
    Json::Value circles(Json::arrayValue);
    for (int i = 0; i < s.circleCount; ++i) {
        Json::Value c = pair(s.circleX[size_t(i)], s.circleY[size_t(i)]);
        c.append(s.circleHits[size_t(i)]);
        circles.append(c);
    }
    v["circles"] = circles;
    return v;
}

Json::Value shotJson(const RecordShot& s)
{
    Json::Value v(Json::objectValue);
    v["shooter"] = s.shooter;
    v["cue"] = pair(s.cueX, s.cueY);
    v["placed"] = s.placed;
    v["force"] = pair(s.forceX, s.forceY);
    v["tip"] = pair(s.side, s.vert);
    v["power"] = s.power();
    v["aim"] = std::round(s.aimDegrees() * 100.0) / 100.0;
    v["calledPocket"] = s.calledPocket;
    v["result"] = s.result;
    v["after"] = tableJson(s.after);
    // No field is called adopted: the presence of peer and desync tells the reader, so they are
    // left out for other shots.
    if (s.adopted) {
        Json::Value peer(Json::arrayValue);
        for (size_t i = 0; i < 16; ++i) {
            Json::Value ball = pair(s.peerX[i], s.peerY[i]);
            ball.append(s.peerOnTable[i]);
            peer.append(ball);
        }
        v["peer"] = peer;
        v["desync"] = s.desync;
    }
    return v;
}

Json::Value matchJson(const MatchRecord& r)
{
    Json::Value v(Json::objectValue);
    v["gameKind"] = r.gameKind;
    v["gameMode"] = r.gameMode;
    v["firstTurn"] = r.firstTurn;
    v["cueStart"] = pair(r.cueStartX, r.cueStartY);
    v["started"] = r.started;
    Json::Value players(Json::arrayValue);
    players.append(r.players[0]);
    players.append(r.players[1]);
    v["players"] = players;
    v["rack"] = tableJson(r.rack);
    // readMatch() refuses stage fields in the other modes, so they must not be written there.
    if (r.gameMode == 0) {
        v["stageIndex"] = r.stageIndex;
        v["stage"] = stageJson(r.stage);
    }
    Json::Value shots(Json::arrayValue);
    for (const RecordShot& s : r.shots)
        shots.append(shotJson(s));
    v["shots"] = shots;
    return v;
}

// --- Strict reading: every check names where it failed ------------------

struct Bad
{
    // Names the place and the fault, such as "shot 3 result: is not a rule result"; fromText()
    // puts its own opening before it.
    std::string reason;
};

[[noreturn]] void fail(const std::string& where, const std::string& what)
{
    throw Bad{where.empty() ? what : where + ": " + what};
}

// v must already be known to be an object: getMemberNames() throws jsoncpp's own exception on a
// list or a number, and fromText() catches only Bad around the readers. The callers check
// isObject() first.
void onlyKeys(const Json::Value& v, const std::string& where, std::initializer_list<const char*> keys)
{
    for (const std::string& name : v.getMemberNames()) {
        bool known = false;
        for (const char* k : keys)
            known = known || name == k;
        if (!known)
            fail(where, "unknown field '" + name + "'");
    }
}

// Returns a reference into v, so v must outlive it. The test comes first because jsoncpp's const
// [] gives a null value for a missing key, which would then be reported as a wrong type instead of
// a missing field.
const Json::Value& member(const Json::Value& v, const char* key, const std::string& where)
{
    if (!v.isObject() || !v.isMember(key))
        fail(where, std::string("'") + key + "' is missing");
    return v[key];
}

// isInt() comes first because asInt() throws on text or on a number out of range. It also accepts
// a real with no fraction, so 3.0 reads as 3 while 3.5 is refused.
int integer(const Json::Value& v, const std::string& what, int lo, int hi)
{
    if (!v.isInt() || v.asInt() < lo || v.asInt() > hi)
        fail(what, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v.asInt();
}

bool boolean(const Json::Value& v, const std::string& what)
{
    if (!v.isBool())
        fail(what, "must be true or false");
    return v.asBool();
}

// limit bounds both signs. The finite test is needed on its own, since a NaN compares false with
// the limit and would slip past it.
double number(const Json::Value& v, const std::string& what, double limit)
{
    if (!v.isNumeric() || !std::isfinite(v.asDouble()) || std::fabs(v.asDouble()) > limit)
        fail(what, "must be a number within +-" + std::to_string(int(limit)));
    return v.asDouble();
}

// A value the game held as a float: it must be one exactly.
float single(const Json::Value& v, const std::string& what, double limit)
{
    const double d = number(v, what, limit);
    // A stored float was widened to double and printed with 17 digits, so it returns unchanged:
    // 240.5 passes, while 0.1 typed by hand is refused, because the nearest float is about
    // 0.1000000015.
    if (double(float(d)) != d)
        fail(what, "is not a value the game could have stored");
    return float(d);
}

// Both bounds are included, and equal bounds ask for one exact size. Readers index the list right
// after this call without testing the size again.
const Json::Value& array(const Json::Value& v, const std::string& what, Json::ArrayIndex lo, Json::ArrayIndex hi)
{
    if (!v.isArray() || v.size() < lo || v.size() > hi)
        fail(what, lo == hi ? "must be a list of " + std::to_string(lo)
                            : "must be a list of " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

std::string text(const Json::Value& v, const std::string& what, size_t limit)
{
    if (!v.isString() || v.asString().size() > limit)
        fail(what, "must be a text of at most " + std::to_string(limit) + " bytes");
    return v.asString();
}

// Table px kept as metres x 270: the metres must be a float.
double position(const Json::Value& v, const std::string& what)
{
    const double px = number(v, what, MAX_COORD);
    if (recordPx(recordMetres(px)) != px)
        fail(what, "is not a position the table could have held");
    return px;
}

RecordTable readTable(const Json::Value& v, const std::string& what)
{
    array(v, what, 16, 16);
    RecordTable t;
    for (Json::ArrayIndex i = 0; i < 16; ++i) {
        const std::string at = what + " ball " + std::to_string(i);
        const Json::Value& b = array(v[i], at, 3, 3);
        t[i].x = position(b[0], at);
        t[i].y = position(b[1], at);
        t[i].onTable = boolean(b[2], at);
    }
    return t;
}

void readPoint(const Json::Value& v, const std::string& what, float& x, float& y)
{
    array(v, what, 2, 2);
    x = single(v[0], what, MAX_COORD);
    y = single(v[1], what, MAX_COORD);
}

void readBlocks(const Json::Value& v, const std::string& what, int& count, std::vector<float>& xs,
                std::vector<float>& ys, std::vector<int32_t>& hits)
{
    // The lists are appended to, so they must arrive empty for count to match their size;
    // readStage() passes those of a new QuestData.
    array(v, what, 0, QuestData::MAX_BLOCKS);
    count = int(v.size());
    for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
        const std::string at = what + " " + std::to_string(i);
        array(v[i], at, 3, 3);
        xs.push_back(single(v[i][0], at, MAX_COORD));
        ys.push_back(single(v[i][1], at, MAX_COORD));
        hits.push_back(integer(v[i][2], at, 0, MAX_STAGE_VALUE));
    }
}

QuestData readStage(const Json::Value& v)
{
    const std::string where = "stage";
    if (!v.isObject())
        fail(where, "must be an object");
    onlyKeys(v, where, {"mission", "shots", "cue", "keyBall", "keyBallAt", "balls", "pockets", "boxes", "circles"});
    // Filled field by field and not through setData(): the values are table px already, not the
    // file units that setData() converts, so 146.5 stays 146.5.
    QuestData s;
    s.missionKind = integer(member(v, "mission", where), "stage mission", 0, 9);
    s.shotsLeft = integer(member(v, "shots", where), "stage shots", 0, MAX_STAGE_VALUE);
    readPoint(member(v, "cue", where), "stage cue", s.cueX, s.cueY);
    s.keyBall = integer(member(v, "keyBall", where), "stage keyBall", 0, 15);
    readPoint(member(v, "keyBallAt", where), "stage keyBallAt", s.keyBallX, s.keyBallY);
    const Json::Value& balls = array(member(v, "balls", where), "stage balls", 0, QuestData::MAX_BALLS);
    s.ballCount = int(balls.size());
    for (Json::ArrayIndex i = 0; i < balls.size(); ++i) {
        float x = 0.0f, y = 0.0f;
        readPoint(balls[i], "stage ball " + std::to_string(i), x, y);
        s.ballX.push_back(x);
        s.ballY.push_back(y);
    }
    const Json::Value& pockets = array(member(v, "pockets", where), "stage pockets", 6, 6);
    for (Json::ArrayIndex p = 0; p < 6; ++p)
        s.pocketOpen[p] = integer(pockets[p], "stage pocket " + std::to_string(p), 0, 1);
    readBlocks(member(v, "boxes", where), "stage box", s.boxCount, s.boxX, s.boxY, s.boxHits);
    readBlocks(member(v, "circles", where), "stage circle", s.circleCount, s.circleX, s.circleY, s.circleHits);
    return s;
}

// readShot() first bounds a result from -3 to 20, but the rule results leave gaps in that range,
// so each one is listed. A new TurnResult must be added here or records holding it will not load.
bool knownResult(int r)
{
    switch (r) {
    case TURN_AGAIN:
    case TURN_PASSES:
    case TURN_FOUL:
    case TURN_FOUL_NINE:
    case TURN_RERACK:
    case TURN_WIN:
    case TURN_LOSS:
        return true;
    default:
        return false;
    }
}

// players is how many may shoot: 1 in a quest, where only shooter 0 is valid, otherwise 2. where
// names the shot and goes into the checks, so that a message says which shot and field failed.
RecordShot readShot(const Json::Value& v, const std::string& where, int players)
{
    if (!v.isObject())
        fail(where, "must be an object");
    onlyKeys(v, where,
             {"shooter", "cue", "placed", "force", "tip", "power", "aim", "calledPocket", "result", "after", "peer",
              "desync"});
    RecordShot s;
    s.shooter = integer(member(v, "shooter", where), where + " shooter", 0, players - 1);
    const Json::Value& cue = array(member(v, "cue", where), where + " cue", 2, 2);
    s.cueX = position(cue[0], where + " cue");
    s.cueY = position(cue[1], where + " cue");
    s.placed = boolean(member(v, "placed", where), where + " placed");
    const Json::Value& force = array(member(v, "force", where), where + " force", 2, 2);
    s.forceX = single(force[0], where + " force", MAX_FORCE);
    s.forceY = single(force[1], where + " force", MAX_FORCE);
    // Each part can be within the limit while the whole is not: (80, 80) has a length of about
    // 113.
    if (std::hypot(double(s.forceX), double(s.forceY)) > MAX_FORCE)
        fail(where + " force", "is stronger than the cue can strike");
    const Json::Value& tip = array(member(v, "tip", where), where + " tip", 2, 2);
    s.side = single(tip[0], where + " tip", MAX_TIP);
    s.vert = single(tip[1], where + " tip", MAX_TIP);
    // Shown to people, derived from the force: only its type is checked.
    integer(member(v, "power", where), where + " power", 0, 100);
    number(member(v, "aim", where), where + " aim", 360.0);
    s.calledPocket = integer(member(v, "calledPocket", where), where + " calledPocket", -1, 5);
    s.result = integer(member(v, "result", where), where + " result", -3, 20);
    if (!knownResult(s.result))
        fail(where + " result", "is not a rule result");
    s.after = readTable(member(v, "after", where), where + " after");
    if (v.isMember("peer") != v.isMember("desync"))
        fail(where, "'peer' and 'desync' come together");
    if (v.isMember("peer")) {
        s.adopted = true;
        const Json::Value& peer = array(v["peer"], where + " peer", 16, 16);
        for (Json::ArrayIndex i = 0; i < 16; ++i) {
            const std::string at = where + " peer ball " + std::to_string(i);
            const Json::Value& b = array(peer[i], at, 3, 3);
            s.peerX[i] = single(b[0], at, MAX_COORD);
            s.peerY[i] = single(b[1], at, MAX_COORD);
            s.peerOnTable[i] = boolean(b[2], at);
        }
        s.desync = number(v["desync"], where + " desync", 2.0 * MAX_COORD);
    }
    return s;
}

// gameMode is read early because later checks hang on it: the number of players, whether a stage
// must or must not be there, and whether shots may hold adopted positions.
MatchRecord readMatch(const Json::Value& v)
{
    const std::string where = "match";
    if (!v.isObject())
        fail(where, "must be an object");
    onlyKeys(v, where,
             {"gameKind", "gameMode", "firstTurn", "cueStart", "started", "players", "rack", "stageIndex", "stage",
              "shots"});
    MatchRecord r;
    r.gameKind = integer(member(v, "gameKind", where), "gameKind", 0, 1);
    r.gameMode = integer(member(v, "gameMode", where), "gameMode", 0, 2);
    const int players = r.gameMode == 0 ? 1 : 2;
    r.firstTurn = integer(member(v, "firstTurn", where), "firstTurn", 0, players - 1);
    readPoint(member(v, "cueStart", where), "cueStart", r.cueStartX, r.cueStartY);
    r.started = text(member(v, "started", where), "started", 32);
    const Json::Value& names = array(member(v, "players", where), "players", 2, 2);
    r.players[0] = text(names[0], "players", MAX_NAME);
    r.players[1] = text(names[1], "players", MAX_NAME);
    r.rack = readTable(member(v, "rack", where), "rack");
    if (r.gameMode == 0) {
        if (r.gameKind != 0)
            fail("gameKind", "a quest stage is always 8-ball");
        r.stageIndex = integer(member(v, "stageIndex", where), "stageIndex", 0, 100000);
        r.stage = readStage(member(v, "stage", where));
    } else if (v.isMember("stage") || v.isMember("stageIndex")) {
        fail(where, "only a quest game has a stage");
    }
    const Json::Value& shots = array(member(v, "shots", where), "shots", 0, MatchRecord::MAX_SHOTS);
    for (Json::ArrayIndex i = 0; i < shots.size(); ++i) {
        const std::string at = "shot " + std::to_string(i + 1);
        // Looks at the shot already read before reading the next, so a result that ends the game
        // is accepted only on the last shot.
        if (!r.shots.empty() && turnEndsGame(r.shots.back().result))
            fail(at, "follows the shot that decided the game");
        r.shots.push_back(readShot(shots[i], at, players));
        if (r.shots.back().adopted && r.gameMode != 2)
            fail(at, "only an online game adopts the opponent's positions");
    }
    return r;
}
} // namespace

// The length of the force, rounded: (18, 24) gives 30. MAX_FORCE lies just over 100 and still
// rounds to 100.
int RecordShot::power() const
{
    return int(std::lround(std::hypot(double(forceX), double(forceY))));
}

// Runs from -180 to 180: force (0, 30) gives 90 and (0, -30) gives -90. A shot without force has
// no direction and is given as 0.
double RecordShot::aimDegrees() const
{
    if (forceX == 0.0f && forceY == 0.0f)
        return 0.0;
    return std::atan2(double(forceY), double(forceX)) * 180.0 / 3.14159265358979323846;
}

std::string MatchRecordFile::toText(const MatchRecord& record)
{
    return toText(record, PhysicsFingerprint::current());
}

// match is built once and serves both the checksum and the document, so the two cannot differ. The
// fingerprint is written as given, which lets a record carry one other than this build's.
std::string MatchRecordFile::toText(const MatchRecord& record, const std::string& physics)
{
    const Json::Value match = matchJson(record);
    Json::Value doc(Json::objectValue);
    doc["format"] = FORMAT;
    doc["version"] = VERSION;
    doc["physics"] = physics;
    doc["checksum"] = checksumOf(physics, match);
    doc["match"] = match;
    Json::StreamWriterBuilder b;
    b["indentation"] = "  ";
    b["precision"] = 17;
    return Json::writeString(b, doc) + "\n";
}

// ok is set only at the very end, so each early return leaves a reason instead. Format and version
// come before the checksum, so that a file of another kind is reported as such and not as a
// changed record.
MatchRecordFile::ReadResult MatchRecordFile::fromText(const std::string& bytes)
{
    ReadResult out;
    if (bytes.size() > MAX_BYTES) {
        out.reason =
            "the file is larger than " + std::to_string(MAX_BYTES >> 20) + " MiB, too large for a match record";
        return out;
    }
    if (bytes.empty()) {
        out.reason = "the file is empty";
        return out;
    }
    Json::CharReaderBuilder builder;
    // strictMode() sets a stack limit of its own, so 64 has to be set after it. It also refuses
    // comments, repeated keys and anything after the closing brace.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["stackLimit"] = 64;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value doc;
    std::string error;
    bool parsed = false;
    try {
        parsed = reader->parse(bytes.data(), bytes.data() + bytes.size(), &doc, &error);
    } catch (const Json::Exception& e) {
        // The reader throws when the nesting passes the stack limit.
        error = e.what();
    }
    if (!parsed) {
        // jsoncpp's error text can run over several lines; the first is enough for a one-line
        // reason. Without a line break, find() gives npos and the whole text is taken.
        const std::string first = error.substr(0, error.find('\n'));
        out.reason = "the record is damaged or cut short (" + first + ")";
        return out;
    }
    // The type is tested before asString(), which throws on a list or an object, and here nothing
    // would catch that.
    if (!doc.isObject() || !doc.isMember("format") || !doc["format"].isString() || doc["format"].asString() != FORMAT) {
        out.reason = std::string("not a match record (no \"format\": \"") + FORMAT + "\")";
        return out;
    }
    if (!doc.isMember("version") || !doc["version"].isInt() || doc["version"].asInt() != VERSION) {
        out.reason = "a match record of a version this build does not read (this build reads version " +
                     std::to_string(VERSION) + ")";
        return out;
    }
    // The checksum covers only physics and match, so an extra field out here would otherwise go
    // unnoticed.
    for (const std::string& name : doc.getMemberNames())
        if (name != "format" && name != "version" && name != "physics" && name != "checksum" && name != "match") {
            out.reason = "unknown field '" + name + "' in the record";
            return out;
        }
    if (!doc.isMember("physics") || !doc["physics"].isString() || !doc.isMember("checksum") ||
        !doc["checksum"].isString() || !doc.isMember("match")) {
        out.reason = "the record lacks its physics fingerprint, checksum or match";
        return out;
    }
    // Stored before the checks that follow, so that a refused record still carries its
    // fingerprint.
    out.fingerprint = doc["physics"].asString();
    if (checksumOf(out.fingerprint, doc["match"]) != doc["checksum"].asString()) {
        out.reason = "the record was changed after it was saved (its checksum does not match)";
        return out;
    }
    try {
        out.record = readMatch(doc["match"]);
    } catch (const Bad& bad) {
        out.reason = "the record holds a bad value: " + bad.reason;
        out.record = MatchRecord();
        return out;
    }
    if (out.fingerprint != PhysicsFingerprint::current()) {
        // The record is complete and stays in the result with ok unset; otherBuild lets a caller
        // tell this case from a damaged file.
        out.otherBuild = true;
        out.reason = "the record was made by a build whose table physics differ (fingerprint " + out.fingerprint +
                     ", this build " + PhysicsFingerprint::current() + "); its shots would not play the same here";
        return out;
    }
    out.ok = true;
    return out;
}

MatchRecordFile::ReadResult MatchRecordFile::read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ReadResult out;
        out.reason = "cannot open " + path + ": " + std::strerror(errno);
        return out;
    }
    // One byte more than the limit is enough: a larger file fills the buffer, and fromText()
    // refuses it by its size without the rest being read.
    std::string bytes(MAX_BYTES + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // A file shorter than the buffer ends the read with eof and fail set, which is normal here;
    // only bad() means a read error.
    if (in.bad()) {
        ReadResult out;
        out.reason = "cannot read " + path;
        return out;
    }
    bytes.resize(size_t(in.gcount()));
    return fromText(bytes);
}
