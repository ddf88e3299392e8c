#include "library/models/LoginCaption.h"

namespace ir::library {

bool IsOwner(const web::WebUser& user, std::uint16_t customerNumber) {
    return user.Logged && user.guestno == static_cast<std::int32_t>(customerNumber);
}

std::string LoginCaption(const web::WebUser& user, std::uint16_t customerNumber) {
    if (!user.Logged) return "Login";
    if (IsOwner(user, customerNumber)) return "Logout  >>" + user.UserName + "[admin user]";
    return "Logout   " + user.UserName;
}

} // namespace ir::library
