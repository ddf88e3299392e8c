/*
 * Opens a candidate shared library once and judges it through that one descriptor: fstat gives
 * type, owner and mode, then checkElf reads the ELF header and every program header with pread and
 * bounds each against the file size. OpenedModuleFile owns the descriptor, closes it when
 * destroyed, and hands it over on a move, leaving -1 behind. loadPath then names that same open
 * file under /proc/self/fd.
 */
#include "main/models/LoadableModuleCheck.h"

#include <cerrno>
#include <cstdint>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ir::main {

namespace {

#if defined(__x86_64__)
// The e_machine value a library must carry; on any other processor the build stops.
constexpr std::uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kMachine = EM_AARCH64;
#else
#error "the print module check knows no ELF machine for this processor"
#endif

// Reads exactly size bytes at offset, repeating short reads and retrying on EINTR; false on an
// error or an early end of file (pread returning 0).
bool readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// start + length within size, without overflow.
bool within(std::uint64_t start, std::uint64_t length, std::uint64_t size) {
    // Checks start first so size - start cannot wrap; start 90, length 20, size 100 gives 20 <=
    // 10, false.
    return start <= size && length <= size - start;
}

// Empty when the ELF file fits in its size; the fault otherwise.
std::string checkElf(int fd, std::uint64_t size) {
    Elf64_Ehdr header{};
    if (size < sizeof header || !readAt(fd, &header, sizeof header, 0)) return "not an ELF file";
    if (header.e_ident[EI_MAG0] != ELFMAG0 || header.e_ident[EI_MAG1] != ELFMAG1 ||
        header.e_ident[EI_MAG2] != ELFMAG2 || header.e_ident[EI_MAG3] != ELFMAG3)
        return "not an ELF file";
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_type != ET_DYN || header.e_machine != kMachine)
        return "not a shared library of this machine";
    // PN_XNUM is refused; the table length is computed in 64 bits, at most 65535 x 56, so it
    // cannot overflow.
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 || header.e_phnum == PN_XNUM ||
        !within(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr), size))
        return "program headers outside the file";
    for (std::uint16_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        if (!readAt(fd, &segment, sizeof segment, header.e_phoff + std::uint64_t{i} * sizeof segment))
            return "program headers outside the file";
        // A segment with p_filesz 0 takes no bytes from the file, so its offset is not checked.
        if (segment.p_filesz != 0 && !within(segment.p_offset, segment.p_filesz, size))
            return "cut off: a segment lies beyond the end of the file";
    }
    return {};
}

} // namespace

OpenedModuleFile::~OpenedModuleFile() {
    if (fd_ >= 0) ::close(fd_);
}

OpenedModuleFile::OpenedModuleFile(OpenedModuleFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), missing_(other.missing_), reason_(std::move(other.reason_)) {}

OpenedModuleFile& OpenedModuleFile::operator=(OpenedModuleFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        missing_ = other.missing_;
        reason_ = std::move(other.reason_);
    }
    return *this;
}

OpenedModuleFile OpenedModuleFile::open(const std::filesystem::path& file) {
    OpenedModuleFile opened;
    // Non-blocking, so a FIFO in its place is not waited on; no link is followed.
    opened.fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // A missing path or a missing directory on it counts as missing, not refused: reason_ stays
    // empty and fd_ negative, so accepted() is false.
    if (opened.fd_ < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            opened.missing_ = true;
        else
            opened.reason_ = errno == ELOOP ? "a symbolic link" : "cannot be opened";
        return opened;
    }
    struct stat st {};
    // Only the first failing check is reported; the ELF check runs only on a regular file owned by
    // the effective user or root and writable by neither group nor others.
    if (::fstat(opened.fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        opened.reason_ = "not a regular file";
    } else if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        opened.reason_ = "owned by another user";
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        opened.reason_ = "writable by other users";
    } else {
        opened.reason_ = checkElf(opened.fd_, static_cast<std::uint64_t>(st.st_size));
    }
    return opened;
}

std::string OpenedModuleFile::loadPath() const {
    return "/proc/self/fd/" + std::to_string(fd_);
}

} // namespace ir::main
