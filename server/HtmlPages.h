#pragma once
// The pages the program opens in a web browser: registration ("default"), login and the list of
// one's uploads ("Login"), and the tips page. Every outside text is escaped.

#include "server/Accounts.h"
#include "server/Uploads.h"

#include <string>
#include <string_view>
#include <vector>

namespace ir::server {

class HtmlPages {
  public:
    static std::string Escape(std::string_view text);

    // Registration form; message shown above it when not empty.
    static std::string Default(std::string_view message);
    static std::string Registered(std::string_view name);
    static std::string Login(std::string_view message);
    static std::string MyUploads(const UserRecord& user, const std::vector<CodeListEntry>& uploads);
    static std::string Tips();
};

} // namespace ir::server
