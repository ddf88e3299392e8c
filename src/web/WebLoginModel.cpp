/*
 * Backs the login dialog without widgets. It reads and writes the remembered settings through the
 * registry helpers and checks the fields. The login itself goes through ClientLoginRequest, which
 * fills web's login record; Login then reads that record to decide the result and the follow-up
 * steps.
 */
#include "web/WebLoginModel.h"

#include "base/TextTrim.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/UserRegistry.h"
#include "web/PcBindThread.h"
#include "web/WebRequests.h"
#include "web/WebState.h"
#include "web/WebText.h"

#include <openssl/crypto.h>

namespace ir::web {

namespace {

constexpr std::string_view kRememberValue = "KastrelMormot";
constexpr std::string_view kUserValue = "KastrelUser";
// Only ever written empty: a password left there by an older version is removed.
constexpr std::string_view kPasswordValue = "KastrelPswd";

} // namespace

WebLoginModel::Remembered WebLoginModel::LoadRemembered() const {
    Remembered r;
    const std::string flag = ir::core::RegReadString(web_.core(), kLoginSettingsKey, kRememberValue);
    // An absent or empty flag counts as ticked, so a new installation remembers. Otherwise only
    // "1" ticks it, and any other value leaves the name unread.
    r.Remember = flag.empty() || flag == "1";
    if (r.Remember) r.UserName = ir::core::RegReadString(web_.core(), kLoginSettingsKey, kUserValue);
    return r;
}

std::optional<WebLoginModel::Problem> WebLoginModel::CheckInput(std::string_view userName,
                                                                std::string_view password) const {
    // The user name is checked first, so when both fields are empty only its message is shown.
    if (base::TrimControl(userName).empty())
        return Problem{ir::core::GetLangMessage(web_.core(), core::msg::kEnterUserName),
                       ir::core::GetLangMessage(web_.core(), core::msg::kNoticeCaption)};
    if (base::TrimControl(password).empty())
        return Problem{ir::core::GetLangMessage(web_.core(), core::msg::kEnterPassword),
                       ir::core::GetLangMessage(web_.core(), core::msg::kNoticeCaption)};
    return std::nullopt;
}

std::string WebLoginModel::LoginQuery(std::string_view userName, std::string_view password) {
    return "LOGONNAME=" + UrlEncode(base::TrimControl(userName)) +
           "&PASSWORD=" + UrlEncode(base::TrimControl(password));
}

std::string WebLoginModel::WaitText() const {
    return ir::core::GetLangMessage(web_.core(), core::msg::kPleaseWait);
}

bool WebLoginModel::Login(std::string_view userName, std::string_view password, bool remember,
                          std::string& errorText) {
    std::string query = LoginQuery(userName, password);
    ClientLoginRequest(web_, query, errorText);
    // The query holds the password, so it is wiped as soon as the request returns, before the
    // result is looked at.
    OPENSSL_cleanse(query.data(), query.size());

    WebUser& user = web_.UserInfo;
    if (!user.Logged) {
        // A request that fails without a message of its own, such as on a non-200 status, still
        // gives the user a text.
        if (errorText.empty()) errorText = ir::core::GetLangMessage(web_.core(), core::msg::kLoginFailed);
        return false;
    }
    // The login record keeps the trimmed name, while the settings below keep the name as typed.
    user.UserName = std::string(base::TrimControl(userName));
    ir::core::RegWriteString(web_.core(), kLoginSettingsKey, kRememberValue, remember ? "1" : "0");
    ir::core::RegWriteString(web_.core(), kLoginSettingsKey, kUserValue,
                             remember ? userName : std::string_view());
    // This value is overwritten with an empty one on each success, so no password stays stored
    // there.
    ir::core::RegWriteString(web_.core(), kLoginSettingsKey, kPasswordValue, {});
    StartSpiderUser(web_, user.ID);
    return true;
}

} // namespace ir::web
