/*
 * Checks the hand-over that passes an image from the main program to the batch client.
 * parseHandOverReply is fed buffers as they might arrive and must report Incomplete until the
 * header line and exactly the announced number of bytes are present. It reports Bad for any excess
 * or malformed field. parseHandOverRequest accepts only "IRIMAGE1 " followed by a lowercase hex
 * token. The fixture then runs a real ImageHandOver and fetches from it with fetchHandedImage: a
 * ticket's token gets the image once, and wrong tokens are refused without using up the ticket. A
 * newer ticket also voids the older one.
 */
#include "batch/models/BatchImageClient.h"
#include "main/models/ImageHandOver.h"

#include <QCoreApplication>
#include <future>
#include <gtest/gtest.h>

namespace ir {
namespace {

using main::HandedImage;
using main::HandOverReplyState;

// data is the whole buffer received so far; state is what the parser must report for it.
struct ReplyCase {
    const char* name;
    QByteArray data;
    HandOverReplyState state;
};

class HandOverReplies : public ::testing::TestWithParam<ReplyCase> {};

// In "OK 1 258 4096 3\nabc" the last number announces 3 image bytes, so "ab" is Incomplete and
// "abcd" is Bad.
TEST_P(HandOverReplies, AreReadOnlyWhenWhole) {
    HandedImage image;
    EXPECT_EQ(main::parseHandOverReply(GetParam().data, image), GetParam().state);
}

// "EndlessLine" is 200 bytes with no newline and must be Bad rather than Incomplete, so the header
// line has a length limit.
INSTANTIATE_TEST_SUITE_P(
    Protocol, HandOverReplies,
    ::testing::Values(
        ReplyCase{"Whole", QByteArray("OK 1 258 4096 3\nabc"), HandOverReplyState::Image},
        ReplyCase{"EmptyImage", QByteArray("OK 0 1 0 0\n"), HandOverReplyState::Image},
        ReplyCase{"BytesStillComing", QByteArray("OK 1 258 4096 3\nab"), HandOverReplyState::Incomplete},
        ReplyCase{"LineStillComing", QByteArray("OK 1 25"), HandOverReplyState::Incomplete},
        ReplyCase{"Refused", QByteArray("REFUSED\n"), HandOverReplyState::Refused},
        ReplyCase{"MoreBytesThanSaid", QByteArray("OK 1 258 4096 3\nabcd"), HandOverReplyState::Bad},
        ReplyCase{"DeviceTypeTooLarge", QByteArray("OK 300 1 0 0\n"), HandOverReplyState::Bad},
        ReplyCase{"NegativeLength", QByteArray("OK 1 1 0 -3\n"), HandOverReplyState::Bad},
        ReplyCase{"ImageTooLarge", QByteArray("OK 1 1 0 99999999\n"), HandOverReplyState::Bad},
        ReplyCase{"FieldMissing", QByteArray("OK 1 1 3\nabc"), HandOverReplyState::Bad},
        ReplyCase{"EndlessLine", QByteArray(200, 'x'), HandOverReplyState::Bad}),
    [](const auto& info) { return std::string(info.param.name); });

// Refused forms: an empty token, uppercase hex, a space inside the token, another version word and
// a missing prefix.
TEST(HandOverRequest, CarriesOnlyAHexToken) {
    EXPECT_EQ(main::parseHandOverRequest("IRIMAGE1 0a1b"), QStringLiteral("0a1b"));
    for (const char* bad : {"IRIMAGE1 ", "IRIMAGE1 0A1B", "IRIMAGE1 0a 1b", "IRIMAGE2 0a1b", "0a1b"})
        EXPECT_FALSE(main::parseHandOverRequest(bad)) << bad;
}

// The client blocks on its socket, so it runs on a thread while this one serves.
batch::FetchedImage fetchWhileServing(const QString& server, const QString& token) {
    // launch::async forces a separate thread; this thread pumps Qt events every 5 ms so the server
    // side can answer. The reference captures stay valid because get() runs before return.
    auto fetched =
        std::async(std::launch::async, [&] { return batch::fetchHandedImage(server, token, 20000); });
    while (fetched.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return fetched.get();
}

class ImageHandOverTest : public ::testing::Test {
  protected:
    // The bytes contain a NUL, so the length 5 is passed explicitly; without it the QByteArray
    // would stop after two bytes.
    HandedImage image{1, 0x0102, 0x3000, QByteArray("\x01\x02\x00\xFF\x10", 5)};
    // The callback reads the image member through this, which is why image is declared first and
    // therefore constructed first.
    main::ImageHandOver handOver{[this] { return image; }};
};

TEST_F(ImageHandOverTest, TheTokenBuysTheImageOnce) {
    const auto ticket = handOver.issueTicket();
    ASSERT_TRUE(ticket);
    const batch::FetchedImage first = fetchWhileServing(ticket->serverName, ticket->token);
    ASSERT_TRUE(first.image) << first.error;
    EXPECT_EQ(*first.image, image);
    // The same token used a second time is refused, and the error text says so; the counters
    // record one hand-over and one refusal.
    const batch::FetchedImage again = fetchWhileServing(ticket->serverName, ticket->token);
    EXPECT_FALSE(again.image);
    EXPECT_NE(again.error.find("refused"), std::string::npos) << again.error;
    EXPECT_EQ(handOver.handedOver(), 1);
    EXPECT_EQ(handOver.refused(), 1);
}

TEST_F(ImageHandOverTest, AWrongTokenIsRefusedAndTheRightOneStillWorks) {
    const auto ticket = handOver.issueTicket();
    ASSERT_TRUE(ticket);
    QString wrong = ticket->token;
    // Swapping the first digit between 0 and 1 gives a token that differs by one hex digit while
    // staying lowercase hex.
    wrong[0] = wrong[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    for (const QString& token : {wrong, QString(), QStringLiteral("not hex"), ticket->token.left(8)}) {
        const batch::FetchedImage refused = fetchWhileServing(ticket->serverName, token);
        EXPECT_FALSE(refused.image) << token.toStdString();
    }
    // None of the four refused attempts used up the ticket, as the fetch that follows shows.
    EXPECT_EQ(handOver.handedOver(), 0);
    const batch::FetchedImage granted = fetchWhileServing(ticket->serverName, ticket->token);
    ASSERT_TRUE(granted.image) << granted.error;
    EXPECT_EQ(granted.image->bytes, image.bytes);
}

// Both tickets share one server name; only the token of the latest ticket is still honoured.
TEST_F(ImageHandOverTest, ANewTicketEndsTheOldOne) {
    const auto old = handOver.issueTicket();
    const auto fresh = handOver.issueTicket();
    ASSERT_TRUE(old && fresh);
    EXPECT_EQ(old->serverName, fresh->serverName);
    EXPECT_NE(old->token, fresh->token);
    EXPECT_FALSE(fetchWhileServing(old->serverName, old->token).image);
    EXPECT_TRUE(fetchWhileServing(fresh->serverName, fresh->token).image);
}

} // namespace
} // namespace ir
