// The record protocol's framing, over a scripted endpoint.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "voskan/CTavrelCon.h"
#include "voskan/TraceLog.h"
#include "voskan/tests/ScriptedComm.h"

namespace {

// Each value is cut to a char, so byte values up to 0xFF can be written as plain ints.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// A record header: the four type characters, then the body length as four bytes, most significant
// first.
std::string Header(const char* type, UInt32 bodyLen) {
    return std::string(type, 4) +
           Bytes({static_cast<int>(bodyLen >> 24) & 0xFF, static_cast<int>(bodyLen >> 16) & 0xFF,
                  static_cast<int>(bodyLen >> 8) & 0xFF, static_cast<int>(bodyLen) & 0xFF});
}

// A field as it appears on the wire: a two-byte length, high byte first, then the data.
std::string Field(const std::string& data) {
    return Bytes({static_cast<int>(data.size() >> 8), static_cast<int>(data.size() & 0xFF)}) + data;
}

// ---- writing: the exact bytes that reach the endpoint

struct FrameCase {
    const char* name;
    std::function<void(CTavrelCon&)> fields;
    OSErr status;
    std::string wire; // what the endpoint receives (nothing when the record is refused)
};

// Each case builds one record with WriteFld calls and sends it with WriteMsg(kTypeSCAC). The
// header length counts every field's two-byte prefix: a 3-byte field gives 5. An 8182-byte field
// plus its prefix makes an 8184-byte body, which fits. An 8183-byte field would need 8185, so the
// whole record is refused, including the earlier "100" field, and nothing is sent. A 70000-byte
// field is refused even with an 80000-byte buffer, because its length cannot fit in two bytes.
const FrameCase kFrameCases[] = {
    {"scac_with_field_100", [](CTavrelCon& c) { c.WriteFld("100", 3); }, noErr,
     Bytes({0x53, 0x43, 0x41, 0x43, 0, 0, 0, 5, 0, 3, 0x31, 0x30, 0x30})},
    {"no_fields", [](CTavrelCon&) {}, noErr, Bytes({0x53, 0x43, 0x41, 0x43, 0, 0, 0, 0})},
    {"empty_field", [](CTavrelCon& c) { c.WriteFld("", 0); }, noErr,
     Bytes({0x53, 0x43, 0x41, 0x43, 0, 0, 0, 2, 0, 0})},
    {"sixteen_bit_value", [](CTavrelCon& c) { c.WriteFld(UInt16{0x1FA3}); }, noErr,
     Bytes({0x53, 0x43, 0x41, 0x43, 0, 0, 0, 4, 0, 2, 0x1F, 0xA3})},
    {"thirty_two_bit_value", [](CTavrelCon& c) { c.WriteFld(UInt32{0xDEADBEEF}); }, noErr,
     Bytes({0x53, 0x43, 0x41, 0x43, 0, 0, 0, 6, 0, 4, 0xDE, 0xAD, 0xBE, 0xEF})},
    {"two_fields",
     [](CTavrelCon& c) {
         c.WriteFld("101", 3);
         c.WriteFld("u\tp\t\r", 5);
     },
     noErr, Header("SCAC", 12) + Field("101") + Field("u\tp\t\r")},
    {"field_of_8182_bytes_fills_the_record",
     [](CTavrelCon& c) { c.WriteFld(std::string(8182, 'x').c_str(), 8182); }, noErr,
     Header("SCAC", 8184) + Field(std::string(8182, 'x'))},
    {"field_of_8183_bytes_refuses_the_record",
     [](CTavrelCon& c) {
         c.WriteFld("100", 3);
         c.WriteFld(std::string(8183, 'x').c_str(), 8183);
     },
     kVoskanWriteErr, ""},
    {"negative_length_refuses_the_record", [](CTavrelCon& c) { c.WriteFld("abc", -1); }, paramErr,
     ""},
    {"field_beyond_16_bits_refuses_the_record",
     [](CTavrelCon& c) {
         static const std::string big(70000, 'y');
         c.SetMaxOutBufLen(80000);
         c.WriteFld(big.c_str(), 70000);
     },
     kVoskanWriteErr, ""},
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameTable : public ::testing::TestWithParam<FrameCase> {};

// Checks the status, the exact bytes, a single write for each sent record and none for a refused
// one. It also checks that the output index is back at kHdrLen, so the next record starts empty
// whatever happened.
TEST_P(FrameTable, SendsExactlyTheseBytes) {
    const FrameCase& c = GetParam();
    ScriptedComm comm;
    CTavrelCon con(&comm);
    c.fields(con);
    EXPECT_EQ(con.WriteMsg(CTavrelCon::kTypeSCAC), c.status);
    EXPECT_EQ(comm.sent, c.wire);
    EXPECT_EQ(comm.writes, c.wire.empty() ? 0 : 1) << "one whole record per write";
    EXPECT_EQ(con.GetOutIdx(), CTavrelCon::kHdrLen);
}

INSTANTIATE_TEST_SUITE_P(CTavrelCon, FrameTable, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Fields can be built without an endpoint. Once 8184 body bytes are used, even an empty field,
// which needs 2 bytes, reports kVoskanWriteErr. WriteMsg then fails with paramErr because there is
// no endpoint to send to.
TEST(CTavrelConWrite, FieldResultsReportWhatDidNotFit) {
    CTavrelCon con;
    EXPECT_EQ(con.WriteFld(std::string(8182, 'x').c_str(), 8182), noErr);
    EXPECT_EQ(con.WriteFld("", 0), kVoskanWriteErr);          // even two more bytes do not fit
    EXPECT_EQ(con.WriteMsg(CTavrelCon::kTypeSCAC), paramErr); // no endpoint: nothing sent
}

// The failed send still clears the buffer, so the next record holds only "100". Likewise, after
// the refused 9000-byte field, the "ok" record is framed on its own.
TEST(CTavrelConWrite, EveryRecordStartsAfreshEvenAfterAFailedSend) {
    ScriptedComm comm;
    CTavrelCon con(&comm);
    con.WriteFld("first", 5);
    comm.writeStatus = kVoskanCommErr;
    EXPECT_EQ(con.WriteMsg(CTavrelCon::kTypeSCAC), kVoskanCommErr);

    comm.writeStatus = noErr;
    con.WriteFld("100", 3);
    EXPECT_EQ(con.WriteMsg(CTavrelCon::kTypeSCAC), noErr);
    EXPECT_EQ(comm.sent, Header("SCAC", 5) + Field("100"));

    // A refused record is dropped whole; the next one is built from scratch.
    comm.sent.clear();
    con.WriteFld(std::string(9000, 'z').c_str(), 9000);
    EXPECT_EQ(con.WriteMsg(CTavrelCon::kTypeSCAC), kVoskanWriteErr);
    con.WriteFld("ok", 2);
    EXPECT_EQ(con.WriteMsg(CTavrelCon::kTypeSCAC), noErr);
    EXPECT_EQ(comm.sent, Header("SCAC", 4) + Field("ok"));
}

// WriteRawMsg sends the bytes as given, with no header. It fails with paramErr until SetCommPtr
// supplies an endpoint.
TEST(CTavrelConWrite, RawMessagesGoOutUnframed) {
    ScriptedComm comm;
    CTavrelCon con;
    EXPECT_EQ(con.WriteRawMsg("abc", 3), paramErr);
    con.SetCommPtr(&comm);
    EXPECT_EQ(con.WriteRawMsg("abc", 3), noErr);
    EXPECT_EQ(comm.sent, "abc");
}

// ---- reading

class ReadFixture : public ::testing::Test {
protected:
    // Sends system log messages into logged so tests can count mismatch reports. TearDown removes
    // the sink so that later tests do not write into a destroyed fixture.
    void SetUp() override { SetSysLogSink(&ReadFixture::Collect, this); }
    void TearDown() override { SetSysLogSink(nullptr, nullptr); }
    static void Collect(void* self, int, const char* text) {
        static_cast<ReadFixture*>(self)->logged.push_back(text);
    }

    // Scripts the endpoint with the chunks and reads one record.
    OSErr Receive(std::vector<std::string> chunks, UInt32* type = nullptr) {
        // Each call replaces the whole script and discards any chunks an earlier call left unread.
        comm.chunks.assign(chunks.begin(), chunks.end());
        UInt32 t = 0;
        OSErr status = con.ReadMsg(&t);
        if (type)
            *type = t;
        return status;
    }

    ScriptedComm comm;
    CTavrelCon con{&comm};
    std::vector<std::string> logged;
};

// A body of up to 8184 bytes is accepted, while 8185 and 0xFFFFFFFF give kVoskanReadErr. In every
// case the received length stays within the buffer. The body built here is capped at 9000 bytes so
// the hostile case does not allocate gigabytes.
TEST_F(ReadFixture, RecordSizesAgainstTheBuffer) {
    struct {
        const char* name;
        UInt32 announced;
        OSErr status;
    } const cases[] = {
        {"largest body", 8184, noErr},
        {"one byte too many", 8185, kVoskanReadErr},
        {"hostile length", 0xFFFFFFFF, kVoskanReadErr},
    };
    for (const auto& c : cases) {
        std::string body(std::min<UInt32>(c.announced, 9000), 'b');
        EXPECT_EQ(Receive({Header("SCAC", c.announced) + body}), c.status) << c.name;
        EXPECT_LE(con.GetInRecvLen(), con.GetMaxInBufLen());
    }
}

// The record is split inside the header and inside a field prefix. ReadMsg keeps reading until the
// 8 header bytes and all 11 body bytes are in. The type is the header's first four bytes read as a
// big-endian UInt32. The 4-byte field 0,0,1,0 reads as 256, and after the last field ReadFldLen is
// 0 and ReadFld gives null.
TEST_F(ReadFixture, ARecordArrivingInPiecesIsAssembled) {
    std::string record = Header("RPLY", 11) + Field("200") + Field(Bytes({0, 0, 1, 0}));
    UInt32 type = 0;
    ASSERT_EQ(
        Receive({record.substr(0, 3), record.substr(3, 6), record.substr(9, 1), record.substr(10)},
                &type),
        noErr);
    EXPECT_EQ(type, 0x52504C59u);
    EXPECT_EQ(con.GetInDataLen(), 11u);
    EXPECT_EQ(con.ReadFldLen(), 3);
    auto text = con.ReadFld();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "200");
    UInt32 v = 0;
    EXPECT_EQ(con.ReadFld(&v), noErr);
    EXPECT_EQ(v, 256u);
    EXPECT_EQ(con.ReadFldLen(), 0);
    EXPECT_EQ(con.ReadFld(), nullptr);
}

// Both records arrive in one chunk. ReadMsg takes only the first header and its 5 body bytes,
// which leaves the second record for the next ReadMsg.
TEST_F(ReadFixture, OnlyTheRecordItselfIsTakenFromTheEndpoint) {
    std::string first = Header("ONE_", 5) + Field("abc");
    std::string second = Header("TWO_", 4) + Field("xy");
    UInt32 type = 0;
    ASSERT_EQ(Receive({first + second}, &type), noErr);
    EXPECT_EQ(type, 0x4F4E455Fu);
    ASSERT_EQ(con.ReadMsg(&type), noErr);
    EXPECT_EQ(type, 0x54574F5Fu);
    auto text = con.ReadFld();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "xy");
}

// If the script runs out before the record is complete, ReadMsg reports kVoskanCommErr and no
// field can be read.
TEST_F(ReadFixture, ARecordCutOffByThePeerIsAnError) {
    struct {
        const char* name;
        std::vector<std::string> chunks;
    } const cases[] = {
        {"nothing", {}},
        {"part of the header", {"SCA"}},
        {"part of the body", {Header("SCAC", 10) + "abcd"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Receive(c.chunks), kVoskanCommErr) << c.name;
        EXPECT_EQ(con.ReadFld(), nullptr) << c.name;
    }
    // An endpoint that claims success without delivering anything cannot stall the reader.
    comm.endStatus = noErr;
    // With endStatus set to noErr, the endpoint reports success but delivers no bytes, and the
    // reader stops with kVoskanReadErr instead of waiting forever.
    EXPECT_EQ(Receive({Header("SCAC", 10)}), kVoskanReadErr);
}

// ReadMsg without an endpoint fails with paramErr and still clears the type to 0. ReadRawMsg
// succeeds but delivers nothing.
TEST_F(ReadFixture, WithoutAnEndpoint) {
    CTavrelCon lone;
    UInt32 type = 7;
    EXPECT_EQ(lone.ReadMsg(&type), paramErr);
    EXPECT_EQ(type, 0u);
    char raw[4];
    SInt32 got = 5;
    EXPECT_EQ(lone.ReadRawMsg(raw, sizeof raw, &got), noErr);
    EXPECT_EQ(got, 0);
}

TEST_F(ReadFixture, FieldLengthsAreBoundedByTheBytesReceived) {
    // Three fields: "0123456789", an empty one, then one claiming 0xFFFF bytes with only 2 there.
    std::string body = Field("0123456789") + Field("") + Bytes({0xFF, 0xFF, 'x', 'y'});
    ASSERT_EQ(Receive({Header("SCAC", static_cast<UInt32>(body.size())) + body}), noErr);

    // Longer than the caller's room: 4 bytes copied, the position past the whole field, the
    // mismatch logged once.
    char dest[16];
    memset(dest, '#', sizeof dest);
    SInt32 copied = 0;
    EXPECT_EQ(con.ReadFld(dest, 4, &copied), paramErr);
    EXPECT_EQ(copied, 4);
    EXPECT_EQ(std::string(dest, 5), "0123#");
    // 8 header bytes, plus 2 prefix bytes and 10 data bytes: the whole field is skipped although
    // only 4 bytes were copied.
    EXPECT_EQ(con.GetInIdx(), 8 + 12);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "CTavrelCon::ReadFld, field length mismatch.\n");

    // An empty field: no copy, two bytes further on.
    EXPECT_EQ(con.ReadFld(), nullptr);
    EXPECT_EQ(con.GetInIdx(), 8 + 14);

    // The hostile field: nothing read, the position stays.
    EXPECT_EQ(con.ReadFldLen(), 0xFFFF);
    EXPECT_EQ(con.ReadFld(), nullptr);
    EXPECT_EQ(con.ReadFld(dest, sizeof dest), kVoskanReadErr);
    UInt16 v16 = 1;
    EXPECT_EQ(con.ReadFld(&v16), kVoskanReadErr);
    EXPECT_EQ(v16, 1);
    EXPECT_EQ(con.GetInIdx(), 8 + 14);

    // Raw reading stops at the end of what was received.
    char raw[64];
    SInt32 got = 0;
    EXPECT_EQ(con.ReadRawMsg(raw, sizeof raw, &got), noErr);
    // The 4 bytes are the hostile field's prefix and "xy", which are the last bytes received.
    EXPECT_EQ(got, 4);
    EXPECT_EQ(con.ReadRawMsg(raw, sizeof raw, &got), noErr);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(con.GetInIdx(), con.GetInRecvLen());
}

// A UInt16 needs a field of exactly 2 bytes and a UInt32 one of exactly 4. A wrong length gives
// paramErr, leaves the value unchanged, skips the field and logs one message, so the two
// mismatches leave two log lines. ResetInBfr rewinds to the first field, so the 2-byte field can
// be read again.
TEST_F(ReadFixture, NumbersNeedFieldsOfTheirExactLength) {
    std::string body = Field(Bytes({0x12, 0x34})) + Field(Bytes({0x01})) +
                       Field(Bytes({1, 2, 3, 4, 5})) + Field(Bytes({0xCA, 0xFE, 0xBA, 0xBE}));
    ASSERT_EQ(Receive({Header("NUMS", static_cast<UInt32>(body.size())) + body}), noErr);
    UInt16 v16 = 0;
    UInt32 v32 = 0;
    EXPECT_EQ(con.ReadFld(&v16), noErr);
    EXPECT_EQ(v16, 0x1234);
    EXPECT_EQ(con.ReadFld(&v16), paramErr); // too short: value unchanged, field skipped
    EXPECT_EQ(v16, 0x1234);
    EXPECT_EQ(con.ReadFld(&v32), paramErr); // too long
    EXPECT_EQ(v32, 0u);
    EXPECT_EQ(con.ReadFld(&v32), noErr);
    EXPECT_EQ(v32, 0xCAFEBABEu);
    EXPECT_EQ(logged.size(), 2u);

    con.ResetInBfr();
    EXPECT_EQ(con.ReadFld(&v16), noErr);
}

} // namespace
