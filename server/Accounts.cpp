/*
 * Keeps user accounts, login sessions and PC bindings in the database, with each query run under
 * db_.lock(). Registration and login each hold a HashSlots slot while the slow password hash runs:
 * registration hashes before taking the lock, and login hashes after releasing it. A session token
 * is 32 random bytes written as hex. Only the token's SHA-256 is stored, with an expiry
 * kSessionSeconds ahead, and opening a session also deletes expired rows.
 */
#include "server/Accounts.h"

#include "server/Passwords.h"
#include "server/WireText.h"

#include <chrono>
#include <openssl/sha.h>

namespace ir::server {

namespace {

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Counts every byte that is not a continuation byte (10xxxxxx). For example, "é" (C3 A9) counts as
// one character.
std::size_t utf8Chars(std::string_view text) {
    std::size_t n = 0;
    for (const char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

// Rejects C0 controls below 0x20 and DEL.
bool hasControlChars(std::string_view text) {
    for (const char ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return true;
    return false;
}

// Hashes the hex text of the token, the same form the cookie carries, so lookups by cookie value
// match.
std::vector<std::uint8_t> tokenHash(std::string_view token) {
    std::vector<std::uint8_t> digest(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest.data());
    return digest;
}

} // namespace

RegisterResult Accounts::checkRegistration(std::string_view name, std::string_view password,
                                           std::int64_t guestno) {
    // Name length is limited in characters, not bytes.
    if (name.empty() || utf8Chars(name) > kMaxNameChars || hasControlChars(name) || !IsValidUtf8(name))
        return RegisterResult::BadName;
    // Passwords need at least 6 characters but at most 256 bytes. For example, six two-byte
    // characters (12 bytes) pass.
    if (utf8Chars(password) < kMinPasswordChars || password.size() > kMaxPasswordBytes)
        return RegisterResult::BadPassword;
    if (guestno < 0 || guestno > 65535) return RegisterResult::BadCustomerNumber;
    return RegisterResult::Ok;
}

RegisterResult Accounts::registerUser(std::string_view name, std::string_view password,
                                      std::int64_t guestno) {
    if (const auto checked = checkRegistration(name, password, guestno); checked != RegisterResult::Ok)
        return checked;

    // The slot lives only inside the lambda, so it is freed before the database lock is taken.
    const PasswordHash stored = [&] {
        const auto slot = hashing_.acquire(HashSlots::Use::Registration);
        return Passwords::hash(password);
    }();
    auto lock = db_.lock();
    Transaction tx(db_);
    // The name check and the insert run in one transaction under the lock, so two registrations
    // cannot both take a name.
    Statement taken = db_.prepare("SELECT 1 FROM users WHERE name = ?1");
    taken.bind(1, name);
    if (taken.step()) return RegisterResult::NameTaken;
    db_.prepare(
           "INSERT INTO users(name, pw_salt, pw_hash, pw_iterations, guestno) VALUES(?1, ?2, ?3, ?4, ?5)")
        .bind(1, name)
        .bindBlob(2, stored.salt)
        .bindBlob(3, stored.hash)
        .bind(4, stored.iterations)
        .bind(5, guestno)
        .run();
    tx.commit();
    return RegisterResult::Ok;
}

std::optional<UserRecord> Accounts::checkLogin(std::string_view name, std::string_view password) {
    UserRecord user;
    PasswordHash stored;
    bool found = false;
    {
        auto lock = db_.lock();
        Statement query = db_.prepare(
            "SELECT id, name, type, guestno, pw_salt, pw_hash, pw_iterations FROM users WHERE name = ?1");
        query.bind(1, name);
        if (query.step()) {
            found = true;
            user = {query.columnInt(0), query.columnText(1), query.columnInt(2), query.columnInt(3)};
            stored = {query.columnBlob(4), query.columnBlob(5), query.columnInt(6)};
        }
    }
    // The slow hash runs outside the lock, so one login does not hold up every other request.
    const auto slot = hashing_.acquire();
    if (!found || password.size() > kMaxPasswordBytes) {
        // An unknown name or an oversized password still costs one verification, so the reply time
        // is much like that of a wrong password.
        Passwords::burnOneVerification(password.substr(0, kMaxPasswordBytes));
        return std::nullopt;
    }
    if (!Passwords::verify(password, stored)) return std::nullopt;
    return user;
}

std::string Accounts::openSession(std::int64_t userId) {
    const std::vector<std::uint8_t> raw = Passwords::randomBytes(32);
    // 32 bytes give 64 hex characters, within the 128 that userForSession accepts.
    std::string token = HexOf(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
    const std::int64_t now = nowSeconds();
    auto lock = db_.lock();
    // Expired sessions are swept each time a new session is opened.
    db_.prepare("DELETE FROM sessions WHERE expires <= ?1").bind(1, now).run();
    db_.prepare("INSERT INTO sessions(token_hash, user_id, expires) VALUES(?1, ?2, ?3)")
        .bindBlob(1, tokenHash(token))
        .bind(2, userId)
        .bind(3, now + kSessionSeconds)
        .run();
    return token;
}

std::optional<UserRecord> Accounts::userForSession(std::string_view token) {
    // An empty or oversized token is refused before any hashing or locking.
    if (token.empty() || token.size() > 128) return std::nullopt;
    auto lock = db_.lock();
    Statement query =
        db_.prepare("SELECT u.id, u.name, u.type, u.guestno FROM sessions s "
                    "JOIN users u ON u.id = s.user_id WHERE s.token_hash = ?1 AND s.expires > ?2");
    // A session is live only while its expiry is strictly later than now.
    query.bindBlob(1, tokenHash(token)).bind(2, nowSeconds());
    if (!query.step()) return std::nullopt;
    return UserRecord{query.columnInt(0), query.columnText(1), query.columnInt(2), query.columnInt(3)};
}

void Accounts::bindPc(std::string_view pcid, std::int64_t userId) {
    auto lock = db_.lock();
    // Binding an existing pair again refreshes its bound time instead of adding a row.
    db_.prepare("INSERT INTO pc_users(pcid, user_id) VALUES(?1, ?2) "
                "ON CONFLICT(pcid, user_id) DO UPDATE SET bound = datetime('now')")
        .bind(1, pcid)
        .bind(2, userId)
        .run();
}

std::int64_t Accounts::pcCount(std::int64_t userId) {
    auto lock = db_.lock();
    Statement query = db_.prepare("SELECT COUNT(*) FROM pc_users WHERE user_id = ?1");
    query.bind(1, userId);
    return query.step() ? query.columnInt(0) : 0;
}

} // namespace ir::server
