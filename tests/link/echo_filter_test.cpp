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
        EXPECT_EQ(split.echoes, c.echo.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{c.echo});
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
    EXPECT_TRUE(split.echoes.isEmpty());
    EXPECT_EQ(split.rest, Request + Answer);
}

TEST(EchoFilter, HeldBytesGoBackOnAQuietLine) {
    EchoFilter filter;
    filter.Expect(Request);
    EXPECT_TRUE(filter.Take(Request.left(4)).rest.isEmpty());
    EXPECT_EQ(filter.Release(), Request.left(4));
    EXPECT_TRUE(filter.Release().isEmpty());
    EXPECT_EQ(filter.Take(Request).rest, Request);
}

// A reader that falls behind finds the echo of one request only after the next has gone out:
// both are echoes, each whole and in order, and nothing that came is lost.
TEST(EchoFilter, AnEchoReadOnlyAfterTheNextRequestIsStillAnEcho) {
    const QByteArray next = QByteArray::fromHex("120400010002AAAA");
    struct Case {
        const char* name;
        int heldBeforeNext; // bytes of the first echo read before the next request went out
        QList<QByteArray> chunks;
        QList<QByteArray> echoes;
        QByteArray rest;
    };
    const Case cases[] = {
        {"both echoes at once", 0, {Request + next}, {Request, next}, {}},
        {"both echoes, then the answer",
         0,
         {Request + next.left(3), next.mid(3) + Answer},
         {Request, next},
         Answer},
        {"the first echo begun before", 4, {Request.mid(4) + next}, {Request, next}, {}},
        {"the first echo never came", 0, {next + Answer}, {next}, Answer},
        // Bytes that looked like the first echo and broke off are handed on, never dropped.
        {"the first echo broke off", 4, {Answer}, {}, Request.left(4) + Answer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EchoFilter filter;
        filter.Expect(Request);
        if (c.heldBeforeNext > 0)
            EXPECT_TRUE(filter.Take(Request.left(c.heldBeforeNext)).rest.isEmpty());
        filter.Expect(next);
        QList<QByteArray> echoes;
        QByteArray rest;
        for (const QByteArray& chunk : c.chunks) {
            const EchoFilter::Split split = filter.Take(chunk);
            echoes += split.echoes;
            rest += split.rest;
        }
        EXPECT_EQ(echoes, c.echoes);
        EXPECT_EQ(rest, c.rest);
    }
}

// Only the request just before is waited for: the echo of one sent earlier never comes.
TEST(EchoFilter, NoEchoIsWaitedForBeyondTheRequestBefore) {
    const QByteArray second = QByteArray::fromHex("120400010002AAAA");
    const QByteArray third = QByteArray::fromHex("130400010002BBBB");
    EchoFilter filter;
    filter.Expect(Request);
    filter.Expect(second);
    filter.Expect(third);
    const EchoFilter::Split split = filter.Take(Request + second + third);
    EXPECT_TRUE(split.echoes.isEmpty());
    EXPECT_EQ(split.rest, Request + second + third);
}

// The quiet after one echo may end only once the next request has gone out (broadcast frames
// follow each other closely): nothing was held, so the next request's echo is still expected.
TEST(EchoFilter, AQuietLineWithNothingHeldKeepsTheNextRequestsEcho) {
    EchoFilter filter;
    filter.Expect(Answer);
    EXPECT_EQ(filter.Take(Answer).echoes, QList<QByteArray>{Answer});
    filter.Expect(Request);
    EXPECT_TRUE(filter.Release().isEmpty());
    const EchoFilter::Split split = filter.Take(Request);
    EXPECT_EQ(split.echoes, QList<QByteArray>{Request});
    EXPECT_TRUE(split.rest.isEmpty());
}
