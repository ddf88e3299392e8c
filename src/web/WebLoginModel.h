#pragma once
// What the web login dialog does, without widgets: the remembered login, the checks before the
// request, the login request and what follows a success (the remembered values, the PC binding).
//
// Remembered in the per-user settings (key "SOFTWARE\Tessal"): KastrelMormot ("1" = remember),
// KastrelUser (the user name as typed). The password is never stored, logged or put into an
// address that a browser opens; it lives only for the request.

#include "web/WebState.h"

#include <optional>
#include <string>
#include <string_view>

namespace ir::web {

inline constexpr std::string_view kLoginSettingsKey = "SOFTWARE\\Tessal";

class WebLoginModel {
  public:
    // Logs in to web's service, into its login record; web outlives the model.
    explicit WebLoginModel(WebState& web) : web_(web) {}

    // Longest user name and password the edits take.
    static constexpr int kMaxFieldChars = 20;

    struct Remembered {
        // Ticked unless the settings say "do not remember"; ticked on a new installation.
        bool Remember = true;
        std::string UserName;
    };
    // What the dialog shows on opening: the tick and, when ticked, the remembered user name.
    Remembered LoadRemembered() const;

    struct Problem {
        std::string Text;
        std::string Caption;
    };
    // An empty trimmed user name (language text 57) or password (58), captioned with text 10.
    std::optional<Problem> CheckInput(std::string_view userName, std::string_view password) const;

    // "LOGONNAME=" + URL-encoded trimmed user name + "&PASSWORD=" + URL-encoded trimmed password.
    static std::string LoginQuery(std::string_view userName, std::string_view password);

    // The login request. Logged in: the user name (trimmed) goes to the login record, the
    // settings are written (the tick; the user name as typed when ticked, else empty), the PC
    // binding starts, and the result is true. Otherwise errorText is the request's error text, or
    // language text 144 when that is empty.
    bool Login(std::string_view userName, std::string_view password, bool remember, std::string& errorText);

    // The wait window's text during the request (language text 15).
    std::string WaitText() const;

  private:
    WebState& web_;
};

} // namespace ir::web
