/*
 * Starts a downloaded program only after its detached signature has been checked against bytes
 * read once, and runs a copy made from exactly those bytes. The program is copied into a fresh
 * folder that mkdtemp creates with mode 0700, and that copy is started detached with the original
 * file's folder as its working folder. makePrivateFolder and writeExecutable are used only after
 * the check. startedFile_ is cleared at the start of each call, so it names a copy only after a
 * successful start.
 */
#include "web/SignedProgramStarter.h"

#include "base/FileIo.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ir::web {

namespace {

// A folder only this user can enter; empty on failure.
std::filesystem::path makePrivateFolder() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return {};
    std::string pattern = (base / "irremote-signed-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of pattern's buffer in place, so pattern then holds the path of
    // the folder it created.
    if (::mkdtemp(pattern.data()) == nullptr) return {}; // mkdtemp makes it 0700
    return pattern;
}

bool writeExecutable(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // With O_CREAT|O_EXCL|O_NOFOLLOW the open fails if the name already exists, including as a
    // symbolic link, instead of opening it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
    if (fd < 0) return false;
    bool ok = true;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    // write may store fewer bytes than asked, so the loop moves on by the count written; EINTR
    // retries and any other error stops the loop.
    while (ok && left > 0) {
        const ssize_t written = ::write(fd, p, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += written;
        left -= static_cast<std::size_t>(written);
    }
    // The umask may have taken the execute bits away.
    ok = ok && ::fchmod(fd, 0700) == 0;
    // close runs even after a failed write so the descriptor is released; a failed close also
    // fails the result.
    ok = (::close(fd) == 0) && ok;
    return ok;
}

} // namespace

SignedProgramStarter::SignedProgramStarter(std::string publicKeyPem)
    : publicKeyPem_(std::move(publicKeyPem)) {}

SignedStartResult SignedProgramStarter::Start(const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments) {
    // Cleared first, so after any failure startedFile() is empty.
    startedFile_.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(program, ec)) return SignedStartResult::FileMissing;
    const std::filesystem::path signatureFile = SignatureFileOf(program);
    if (!std::filesystem::exists(signatureFile, ec)) return SignedStartResult::NoSignature;

    // A failed read of either file gives BadSignature, the same as a signature that does not
    // verify.
    const auto signature = ir::base::readFileBytes(signatureFile, kEd25519SignatureBytes);
    if (!signature) return SignedStartResult::BadSignature;
    const auto bytes = ir::base::readFileBytes(program, kMaxSignedFileBytes);
    // The bytes checked here are the same object writeExecutable later stores, so the started copy
    // holds exactly the verified content.
    if (!bytes || !VerifySignatureBytes(*bytes, *signature, publicKeyPem_))
        return SignedStartResult::BadSignature;

    const std::filesystem::path folder = makePrivateFolder();
    if (folder.empty()) return SignedStartResult::StartFailed;
    const std::filesystem::path copy = folder / program.filename();
    QStringList qtArguments;
    for (const std::string& argument : arguments)
        qtArguments.push_back(QString::fromStdString(argument));
    const QString workingFolder =
        QFile::decodeName(std::filesystem::absolute(program, ec).parent_path().c_str());
    if (!writeExecutable(copy, *bytes) ||
        !QProcess::startDetached(QFile::decodeName(copy.c_str()), qtArguments, workingFolder)) {
        // On failure the whole private folder goes, along with any partial copy; after a start it
        // stays.
        std::filesystem::remove_all(folder, ec);
        return SignedStartResult::StartFailed;
    }
    startedFile_ = copy;
    return SignedStartResult::Started;
}

} // namespace ir::web
