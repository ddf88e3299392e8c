#pragma once
// The web fixture with the update folder of the real web service as the update server: tests put
// files and an up.txt into it and files with chosen dates into the program folder. The list is
// signed with the fixture's key, as a release signs it with the release key.

#include "SigningKey.h"
#include "WebFixture.h"
#include "web/UpdateSignature.h"

#include <ctime>
#include <string>
#include <sys/time.h>

namespace ir::web::testing {

// The texts the update run shows besides those of the web fixture (language 1).
inline const std::string kUpdateLanguageIni = kWebLanguageIni + "con_str031=Damaged file.\r\n"
                                                                "con_str147=Downloading:\r\n"
                                                                "con_str210=A new version exists.\r\n"
                                                                "con_str300=The list is not signed.\r\n"
                                                                "con_str301=Not signed:\r\n";

// A local time as the update list writes it and as file dates are compared.
struct LocalTime {
    int year, month, day, hour, minute, second;
    std::string listText() const {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d-%02d-%02d", year, month, day, hour, minute,
                      second);
        return text;
    }
};

// The date every local file of these tests gets, and list dates around it.
inline constexpr LocalTime kFileTime{2021, 3, 14, 12, 0, 0};
inline constexpr LocalTime kSixMinutesLater{2021, 3, 14, 12, 6, 0};
inline constexpr LocalTime kFourMinutesLater{2021, 3, 14, 12, 4, 0};

class UpdateFixture : public WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        put("data/Language.ini", kUpdateLanguageIni);
        core_.UpdateBaseUrl = updateBase();
    }

    std::string updateBase() const { return "http://127.0.0.1:" + std::to_string(port_) + "/update/"; }
    std::filesystem::path updateDir() const { return dir_ / "server" / "update"; }

    // A file of the update server.
    void serve(const std::string& name, const std::string& bytes) const {
        std::ofstream(updateDir() / name, std::ios::binary) << bytes;
    }
    // up.txt from Name=Value lines, signed into up.txt.sig. Each filename<i> of a file the server
    // holds gets the filehash<i> of that file unless the lines give one.
    void list(const std::vector<std::string>& lines) const {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\r\n";
            if (!line.starts_with("filename")) continue;
            const std::size_t equals = line.find('=');
            const std::string index = line.substr(8, equals - 8);
            std::string name = line.substr(equals + 1);
            name =
                name.substr(name.find_last_of("\\/") == std::string::npos ? 0 : name.find_last_of("\\/") + 1);
            const bool given = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.starts_with("filehash" + index + "=");
            });
            const std::filesystem::path file = updateDir() / name;
            if (!given && std::filesystem::is_regular_file(file))
                text += "filehash" + index + "=" + ir::web::Sha256Hex(ReadText(file)) + "\r\n";
        }
        serve("up.txt", text);
        signList(text);
    }
    // up.txt.sig: text signed with the fixture's key.
    void signList(const std::string& text) const {
        const std::vector<std::uint8_t> signature = key_.sign(text);
        serve("up.txt.sig", std::string(signature.begin(), signature.end()));
    }
    // A file of the program folder dated kFileTime.
    void local(const std::string& relative, const std::string& bytes, LocalTime when = kFileTime) const {
        put(relative, bytes);
        std::tm tm{};
        tm.tm_year = when.year - 1900;
        tm.tm_mon = when.month - 1;
        tm.tm_mday = when.day;
        tm.tm_hour = when.hour;
        tm.tm_min = when.minute;
        tm.tm_sec = when.second;
        tm.tm_isdst = -1;
        const timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
        ASSERT_EQ(::utimes((app() / relative).c_str(), times), 0);
    }
    // Routes up.txt and its signature on a test's own HTTP server (LocalHttpServer).
    template <class Server> void routeSignedList(Server& server, const std::string& text) const {
        const std::vector<std::uint8_t> signature = key_.sign(text);
        const std::string sig(signature.begin(), signature.end());
        server.server().Get("/update/up.txt", [text](const auto&, auto& res) {
            res.set_content(text, "application/octet-stream");
        });
        server.server().Get("/update/up.txt.sig", [sig](const auto&, auto& res) {
            res.set_content(sig, "application/octet-stream");
        });
    }

    // The key the update list is signed with; runs are told to trust it.
    SigningKey key_;

    // Whether the web service was asked for /update/<name>.
    bool requested(const std::string& name) {
        return serverLog_.text().find("/update/" + name + " ") != std::string::npos;
    }
    // The files in a folder, temporary ones included.
    static std::vector<std::string> filesIn(const std::filesystem::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace ir::web::testing
