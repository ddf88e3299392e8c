/*
 * Tests the Ed25519 checks in UpdateSignature. VerifySignatureBytes is run on a published test
 * vector and on copies with one flipped byte. The test SigningKey is compared with the output of
 * the openssl command line. VerifyDetachedSignature is run on files and their SignatureFileOf
 * companions, including malformed ones and FIFOs, and malformed or non-Ed25519 PEM keys are
 * checked to be refused. Calls without a key argument use the built-in kUpdatePublicKeyPem, and
 * the last test confirms that this key is itself Ed25519. SignatureFolderTest supplies dir_.
 */
#include "SigningKey.h"
#include "web/UpdateSignature.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace ir::web;
using namespace ir::web::testing;

namespace {

// RFC 8032, section 7.1, test 2: the seed, the public key, the one-byte message 0x72 and its
// signature.
const std::vector<std::uint8_t> kRfcSeed =
    FromHex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");
// SubjectPublicKeyInfo of the RFC public key 3d4017c3...4660c.
const std::string kRfcPublicPem = "-----BEGIN PUBLIC KEY-----\n"
                                  "MCowBQYDK2VwAyEAPUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=\n"
                                  "-----END PUBLIC KEY-----\n";
const std::vector<std::uint8_t> kRfcMessage = {0x72};
const std::vector<std::uint8_t> kRfcSignature =
    FromHex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
            "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");

// Written by `openssl pkeyutl -sign -rawin -inkey key.pem -in setup.sh -out setup.sh.sig` with the
// RFC key above.
const std::string kCliScript = "#!/bin/sh\necho signed\n";
const std::vector<std::uint8_t> kCliSignature =
    FromHex("af5002a61df768a260b638ad02c3bcfb330ad97189e81bd87b72cf9d9d85afaa"
            "a2da00fe88557083c6529a07ea58d36c3cd22460cab69f7d593a1b3bd521a102");

// Uses the fixture's dir_ as a scratch folder for program and signature files.
class UpdateSignatureTest : public SignatureFolderTest {};

TEST_F(UpdateSignatureTest, TheRfcVectorVerifiesAndAnyChangedByteDoesNot) {
    EXPECT_TRUE(VerifySignatureBytes(kRfcMessage, kRfcSignature, kRfcPublicPem));

    const std::vector<std::uint8_t> otherMessage = {0x73};
    EXPECT_FALSE(VerifySignatureBytes(otherMessage, kRfcSignature, kRfcPublicPem));
    // Flips the first and last byte of each 32-byte half of the 64-byte signature.
    for (const std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{32}, std::size_t{63}}) {
        std::vector<std::uint8_t> signature = kRfcSignature;
        signature[at] ^= 0x01;
        EXPECT_FALSE(VerifySignatureBytes(kRfcMessage, signature, kRfcPublicPem)) << "byte " << at;
    }
    // Without a key argument the built-in key is used, and it did not make this signature.
    EXPECT_FALSE(VerifySignatureBytes(kRfcMessage, kRfcSignature)); // not the built-in key's
}

TEST_F(UpdateSignatureTest, TheTestSignerWritesWhatTheOpensslCommandWrites) {
    // Ed25519 signing is deterministic, so a key built from the same seed must reproduce both
    // signatures byte for byte.
    const SigningKey rfcKey(kRfcSeed);
    ASSERT_TRUE(rfcKey.valid());
    EXPECT_EQ(rfcKey.publicPem(), kRfcPublicPem);
    EXPECT_EQ(rfcKey.sign(kRfcMessage), kRfcSignature);
    EXPECT_EQ(rfcKey.sign(kCliScript), kCliSignature);
}

TEST_F(UpdateSignatureTest, ASignatureFileFromTheOpensslCommandVerifies) {
    const auto file = dir_ / "setup.sh";
    WriteText(file, kCliScript);
    WriteBytes(SignatureFileOf(file), kCliSignature);
    // SignatureFileOf appends .sig to the full file name.
    EXPECT_EQ(SignatureFileOf(file), dir_ / "setup.sh.sig");
    EXPECT_TRUE(VerifyDetachedSignature(file, SignatureFileOf(file), kRfcPublicPem));
    EXPECT_FALSE(VerifyDetachedSignature(file, SignatureFileOf(file)));

    // The same file signed by a fresh key through the API verifies against that key only.
    const SigningKey key;
    // signFile replaces the .sig beside the file, so after it only the new key verifies.
    key.signFile(file);
    EXPECT_TRUE(VerifyDetachedSignature(file, SignatureFileOf(file), key.publicPem()));
    EXPECT_FALSE(VerifyDetachedSignature(file, SignatureFileOf(file), kRfcPublicPem));
    EXPECT_FALSE(VerifyDetachedSignature(file, SignatureFileOf(file)));
}

TEST_F(UpdateSignatureTest, FilesThatAreNotExactlyASignatureOfTheFileDoNotVerify) {
    const SigningKey key;
    const std::string bytes = "#!/bin/sh\nexit 0\n";
    const std::vector<std::uint8_t> good = key.sign(bytes);
    // An Ed25519 signature is 64 bytes, so each case below differs from it by size or content.
    ASSERT_EQ(good.size(), 64u);
    std::vector<std::uint8_t> withNewline = good;
    withNewline.push_back('\n');
    std::vector<std::uint8_t> twice = good;
    twice.insert(twice.end(), good.begin(), good.end());

    struct Case {
        const char* name;
        std::string file;                                   // empty: no program file
        std::optional<std::vector<std::uint8_t>> signature; // nullopt: no .sig
    };
    const std::vector<Case> cases = {
        {"good", bytes, good},
        {"no signature file", bytes, std::nullopt},
        {"no program file", "", good},
        {"empty signature", bytes, std::vector<std::uint8_t>{}},
        {"truncated", bytes, std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"a newline after it", bytes, withNewline},
        {"signature twice", bytes, twice},
        {"one byte of the file changed", "#!/bin/sh\nexit 1\n", good},
        {"a byte added to the file", bytes + " ", good},
    };
    // Each case starts from an empty slot; removing a path that does not exist returns false
    // without throwing.
    for (const Case& c : cases) {
        const auto file = dir_ / "program";
        std::filesystem::remove(file);
        std::filesystem::remove(SignatureFileOf(file));
        if (!c.file.empty()) WriteText(file, c.file);
        if (c.signature) WriteBytes(SignatureFileOf(file), *c.signature);
        // Only the exact 64 bytes over the exact file verify; every addition, truncation or change
        // fails.
        EXPECT_EQ(VerifyDetachedSignature(file, SignatureFileOf(file), key.publicPem()),
                  std::string_view(c.name) == "good")
            << c.name;
    }
}

TEST_F(UpdateSignatureTest, AFifoInPlaceOfTheFileOrItsSignatureIsRefusedWithoutWaiting) {
    const SigningKey key;
    const std::string bytes = "#!/bin/sh\nexit 0\n";
    // Covers a FIFO in the signature's place and a FIFO in the program's place.
    for (const bool fifoIsSignature : {true, false}) {
        const auto file = dir_ / (fifoIsSignature ? "a.sh" : "b.sh");
        const auto fifo = fifoIsSignature ? SignatureFileOf(file) : file;
        // Opening a FIFO for reading blocks until a writer appears, so a verifier that opened it
        // plainly would hang.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        if (fifoIsSignature)
            WriteText(file, bytes);
        else
            WriteBytes(SignatureFileOf(file), key.sign(bytes));
        // Running the check asynchronously lets a hang show up as a timeout instead of stalling
        // the test.
        auto verified = std::async(std::launch::async, [&] {
            return VerifyDetachedSignature(file, SignatureFileOf(file), key.publicPem());
        });
        if (verified.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << fifo << " was waited on";
            // On Linux, opening read-write does not block and counts as a writer. Closing it ends
            // the blocked read, so get() below returns.
            const int fd = ::open(fifo.c_str(), O_RDWR); // a writer, so the read ends
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::close(fd);
        }
        EXPECT_FALSE(verified.get()) << fifo;
    }
}

TEST_F(UpdateSignatureTest, OnlyAnEd25519PublicKeyIsAccepted) {
    const SigningKey key;
    const std::vector<std::uint8_t> signature = key.sign(kRfcMessage);
    ASSERT_TRUE(VerifySignatureBytes(kRfcMessage, signature, key.publicPem()));

    // A fresh P-256 key is a valid public key of another type.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ec(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"),
                                                           &EVP_PKEY_free);
    ASSERT_NE(ec, nullptr);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    ASSERT_EQ(PEM_write_bio_PUBKEY(bio.get(), ec.get()), 1);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    const std::string ecPem(data, static_cast<std::size_t>(size));

    // Covers the EC key, an empty string, text that is not PEM, and the first half of a valid PEM.
    for (const std::string& pem : {ecPem, std::string(), std::string("not a key"),
                                   key.publicPem().substr(0, key.publicPem().size() / 2)})
        EXPECT_FALSE(VerifySignatureBytes(kRfcMessage, signature, pem)) << pem;
}

TEST_F(UpdateSignatureTest, TheBuiltInKeyIsAnEd25519PublicKey) {
    // Otherwise every refusal by the built-in key would prove nothing.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(kUpdatePublicKeyPem.data(), static_cast<int>(kUpdatePublicKeyPem.size())), &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(EVP_PKEY_get_id(key.get()), EVP_PKEY_ED25519);
    std::uint8_t raw[32];
    std::size_t size = sizeof raw;
    // Ed25519 public keys are 32 raw bytes; size is updated to the length actually written.
    ASSERT_EQ(EVP_PKEY_get_raw_public_key(key.get(), raw, &size), 1);
    EXPECT_EQ(std::vector<std::uint8_t>(raw, raw + size),
              FromHex("e543b0e0f0a53af05040a368cb87310526af8a7986f680d7ff394353d8a7845c"));
}

} // namespace
