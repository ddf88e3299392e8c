#pragma once
// User accounts, login sessions and the PCs users work on.
//
// A session is a random token handed to the client as the login cookie; only its SHA-256 is
// stored, so the database file alone cannot be used to act as a user.

#include "server/Database.h"
#include "server/HashSlots.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ir::server {

struct UserRecord {
    std::int64_t id = 0;
    std::string name;
    std::int64_t type = 0;
    // The customer number whose list the user's uploads join; 0 = none.
    std::int64_t guestno = 0;
};

enum class RegisterResult { Ok, BadName, BadPassword, BadCustomerNumber, NameTaken };

class Accounts {
  public:
    static constexpr std::size_t kMaxNameChars = 20;
    static constexpr std::size_t kMinPasswordChars = 6;
    static constexpr std::size_t kMaxPasswordBytes = 256;
    static constexpr std::int64_t kSessionSeconds = 30 * 24 * 3600;
    // The cookie's name: the client sends back "sid=<token>".
    static constexpr std::string_view kCookieName = "sid";

    // Every password hash waits for one of hashing's slots.
    Accounts(Database& db, HashSlots& hashing) : db_(db), hashing_(hashing) {}

    // Whether the form's values would do, without looking at the accounts (NameTaken never).
    static RegisterResult checkRegistration(std::string_view name, std::string_view password,
                                            std::int64_t guestno);
    // name: 1 to 20 characters without control characters, trimmed of blanks by the caller;
    // guestno: 0 to 65535. Throws HashingBusy.
    RegisterResult registerUser(std::string_view name, std::string_view password, std::int64_t guestno);

    // The user when name and password match; nothing otherwise. Throws HashingBusy.
    std::optional<UserRecord> checkLogin(std::string_view name, std::string_view password);

    // A new session for the user; the token to put in the cookie.
    std::string openSession(std::int64_t userId);
    // The user of a live session; nothing for an unknown or expired token.
    std::optional<UserRecord> userForSession(std::string_view token);

    // Remembers that the user works on the PC.
    void bindPc(std::string_view pcid, std::int64_t userId);
    // Number of PCs bound to the user.
    std::int64_t pcCount(std::int64_t userId);

  private:
    Database& db_;
    HashSlots& hashing_;
};

} // namespace ir::server
