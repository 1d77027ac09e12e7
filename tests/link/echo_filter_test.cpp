#include "link/echo_filter.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

const QByteArray Request = QByteArray::fromHex("110400010002229B");
const QByteArray Answer = QByteArray::fromHex("1104041104000107B6");

struct Chunked {
    const char* name;
    QList<QByteArray> chunks;
    QByteArray echo; // the echo as the last chunk's split gives it
    QByteArray rest; // the answer bytes all chunks gave
};

} // namespace

TEST(EchoFilter, EchoIsTheRequestAtTheStartOfWhatCameBack) {
    EXPECT_EQ(EchoLength(Request, Request + Answer), Request.size());
    EXPECT_EQ(EchoLength(Request, Request.left(3)), 3);
    EXPECT_EQ(EchoLength(Request, Answer), 0);
    EXPECT_EQ(EchoLength({}, Answer), 0);
}

TEST(EchoFilter, TakesTheEchoOffHoweverItIsCut) {
    const Chunked cases[] = {
        {"echo and answer at once", {Request + Answer}, Request, Answer},
        {"echo in pieces, then the answer",
         {Request.left(3), Request.mid(3, 2), Request.mid(5) + Answer},
         Request,
         Answer},
        {"the answer's first byte inside the echo's last chunk",
         {Request.left(7), Request.mid(7) + Answer},
         Request,
         Answer},
        // Bytes that began like the echo and then broke off were the answer all along.
        {"broken off",
         {Request.left(2), QByteArray::fromHex("0407")},
         {},
         Request.left(2) + QByteArray::fromHex("0407")},
        {"no echo at all", {Answer}, {}, Answer},
    };
    for (const Chunked& c : cases) {
        SCOPED_TRACE(c.name);
        EchoFilter filter;
        filter.Expect(Request);
        QByteArray rest;
        EchoFilter::Split split;
        for (const QByteArray& chunk : c.chunks) {
            split = filter.Take(chunk);
            rest += split.rest;
        }
        EXPECT_EQ(split.echo, c.echo);
        EXPECT_EQ(rest, c.rest);
        // Once the echo is over, everything passes untouched.
        EXPECT_EQ(filter.Take(Request).rest, Request);
    }
}

TEST(EchoFilter, ExpectingNothingPassesEverything) {
    EchoFilter filter;
    EXPECT_EQ(filter.Take(Request).rest, Request);
    filter.Expect({});
    const EchoFilter::Split split = filter.Take(Request + Answer);
    EXPECT_TRUE(split.echo.isEmpty());
    EXPECT_EQ(split.rest, Request + Answer);
}

TEST(EchoFilter, HeldBytesGoBackOnAQuietLineAndANewRequestForgetsThem) {
    EchoFilter filter;
    filter.Expect(Request);
    EXPECT_TRUE(filter.Take(Request.left(4)).rest.isEmpty());
    EXPECT_EQ(filter.Release(), Request.left(4));
    EXPECT_TRUE(filter.Release().isEmpty());
    EXPECT_EQ(filter.Take(Request).rest, Request);

    filter.Expect(Request);
    EXPECT_TRUE(filter.Take(Request.left(4)).rest.isEmpty());
    filter.Expect(Answer);
    const EchoFilter::Split split = filter.Take(Answer + Request.left(2));
    EXPECT_EQ(split.echo, Answer);
    EXPECT_EQ(split.rest, Request.left(2));
}

// The quiet after one echo may end only once the next request has gone out (broadcast frames
// follow each other closely): nothing was held, so the next request's echo is still expected.
TEST(EchoFilter, AQuietLineWithNothingHeldKeepsTheNextRequestsEcho) {
    EchoFilter filter;
    filter.Expect(Answer);
    EXPECT_EQ(filter.Take(Answer).echo, Answer);
    filter.Expect(Request);
    EXPECT_TRUE(filter.Release().isEmpty());
    const EchoFilter::Split split = filter.Take(Request);
    EXPECT_EQ(split.echo, Request);
    EXPECT_TRUE(split.rest.isEmpty());
}
