#include "library/models/LoginCaption.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"

namespace ir::library {

bool isOwner(const web::WebUser& user, std::uint16_t customerNumber) {
    return user.Logged && user.guestno == static_cast<std::int32_t>(customerNumber);
}

std::string LoginCaption(const web::WebUser& user, std::uint16_t customerNumber,
                         const core::CoreState& core) {
    if (!user.Logged) return core::GetLangMessage(core, core::msg::kLoginCaption);
    // The blanks stay out of the texts: a language file keeps no blanks at either end.
    const std::string logout = core::GetLangMessage(core, core::msg::kLogoutCaption);
    if (isOwner(user, customerNumber))
        return logout + "  >>" + user.UserName + "[" + core::GetLangMessage(core, core::msg::kAdminUser) +
               "]";
    return logout + "   " + user.UserName;
}

} // namespace ir::library
