// Fuzzes the record reader with arbitrary bytes arriving in arbitrary pieces, and the writer with
// arbitrary fields whose record is read back.
//
// Input layout: flags, capacity selector, op count n, n op bytes, chunk count m, m chunk sizes,
// then the bytes the peer sends (in read mode) or the fields to write (in round-trip mode,
// each as a length byte and that many bytes).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "voskan/CComm.h"
#include "voskan/CTavrelCon.h"
#include "voskan/TraceLog.h"

namespace {

// Traps rather than aborts, so a failed condition stops the fuzzer at once. The do/while(0) lets
// it stand as one statement after an unbraced if, as in ReadRecords.
#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond))                                                                               \
            __builtin_trap();                                                                      \
    } while (0)

// Hands out the fuzz input front to back. Once it runs dry, Byte gives 0 and Bytes gives fewer
// bytes than asked, so every layout field has a value even for a short input.
class Input {
public:
    Input(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    std::vector<uint8_t> Bytes(size_t n) {
        // Clamping to what remains keeps mAt at or below mSize, so mSize - mAt never underflows.
        n = std::min(n, mSize - mAt);
        std::vector<uint8_t> out(mData + mAt, mData + mAt + n);
        mAt += n;
        return out;
    }
    std::vector<uint8_t> Rest() { return Bytes(mSize - mAt); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

// A peer whose bytes arrive in the given pieces; then the end status.
class FuzzComm : public CComm {
public:
    FuzzComm() : CComm(nullptr) {}
    CComm* Clone() override { return nullptr; }
    OSErr Open() override { return noErr; }
    void Close() override {}
    // Serves stream in pieces sized cyclically by chunks, each chunk byte plus one so a piece is
    // never empty, or 4096 with no chunks, capped by max and by what is left. For example, chunks
    // {0,2} with max 100 and 10 bytes give pieces 1, 3, 1, 3, 1, 1.
    OSErr Read(char* buf, SInt32 max, SInt32* got) override {
        *got = 0;
        CHECK(max > 0);
        // After the last byte every call returns endStatus with nothing read; with flag bit 2 that
        // is noErr, so the reader also meets a successful zero-byte read.
        if (at >= stream.size())
            return endStatus;
        size_t piece = chunks.empty() ? 4096 : chunks[nextChunk++ % chunks.size()] + 1u;
        size_t n = std::min({piece, static_cast<size_t>(max), stream.size() - at});
        memcpy(buf, stream.data() + at, n);
        at += n;
        *got = static_cast<SInt32>(n);
        return noErr;
    }
    OSErr Write(const char* buf, SInt32 n) override {
        // Each record handed over must hold at least 8 bytes; sent keeps only the last one
        // written.
        CHECK(n >= 8);
        sent.assign(buf, buf + n);
        return noErr;
    }

    std::vector<uint8_t> stream;
    std::vector<uint8_t> chunks;
    size_t at = 0;
    size_t nextChunk = 0;
    OSErr endStatus = kVoskanCommErr;
    std::string sent;
};

// Syslog sink that drops every message, keeping trace output out of the fuzzer's log.
void Discard(void*, int, const char*) {}

// Selectors below 128 keep the default; 128 to 255 give 264 to 518 bytes, both limits small enough
// for records to overflow.
SInt32 Capacity(uint8_t selector) {
    return selector < 128 ? CTavrelCon::kDefaultBufLen : 8 + selector * 2;
}

// Reads up to 8 records. After each it checks the received and data lengths against the capacity,
// then applies up to 64 field reads; op carries across records, so ops is consumed once overall.
void ReadRecords(CTavrelCon& con, FuzzComm& comm, const std::vector<uint8_t>& ops) {
    const SInt32 capacity = con.GetMaxInBufLen();
    size_t op = 0;
    for (int record = 0; record < 8; ++record) {
        UInt32 type = 0;
        OSErr status = con.ReadMsg(&type);
        CHECK(con.GetInRecvLen() >= 0 && con.GetInRecvLen() <= capacity);
        CHECK(con.GetInDataLen() <= static_cast<UInt32>(capacity - CTavrelCon::kHdrLen));
        if (status == noErr)
            CHECK(con.GetInDataLen() + CTavrelCon::kHdrLen ==
                  static_cast<UInt32>(con.GetInRecvLen()));
        for (int step = 0; step < 64 && op < ops.size(); ++step, ++op) {
            const SInt32 before = con.GetInIdx();
            char dest[64];
            SInt32 got = 0;
            // The same op byte picks the call and sizes it. For example, 59 gives case 5 (59 % 6),
            // asking ReadRawMsg for 59 bytes (59 % 64).
            switch (ops[op] % 6) {
            case 0:
                con.ReadFldLen();
                break;
            case 1: {
                UInt16 len = con.ReadFldLen();
                auto copy = con.ReadFld();
                // The copy must end with a terminator right after the length ReadFldLen reported.
                if (copy)
                    CHECK(copy[len] == '\0');
                break;
            }
            case 2:
                con.ReadFld(dest, ops[op] % static_cast<SInt32>(sizeof dest), &got);
                CHECK(got >= 0 && got <= static_cast<SInt32>(sizeof dest));
                break;
            case 3: {
                UInt16 v;
                con.ReadFld(&v);
                break;
            }
            case 4: {
                UInt32 v;
                con.ReadFld(&v);
                break;
            }
            case 5:
                CHECK(con.ReadRawMsg(dest, ops[op] % static_cast<SInt32>(sizeof dest), &got) ==
                      noErr);
                break;
            }
            // The position never moves backwards nor past what was received.
            CHECK(con.GetInIdx() >= before);
            // The index may sit at the header length even when fewer bytes arrived.
            CHECK(con.GetInIdx() <= std::max(con.GetInRecvLen(), CTavrelCon::kHdrLen));
        }
        // Stops on any status but noErr or kVoskanReadErr, or when the peer has nothing left to
        // send.
        if (status != noErr && status != kVoskanReadErr)
            break;
        if (comm.at >= comm.stream.size())
            break;
    }
}

void RoundTrip(CTavrelCon& writer, Input& in) {
    FuzzComm out;
    writer.SetCommPtr(&out);
    std::vector<std::string> fields;
    OSErr fieldStatus = noErr;
    for (std::vector<uint8_t> rest = in.Rest(); !rest.empty();) {
        // A length byte scaled so that both fitting and overflowing records occur.
        size_t len = std::min<size_t>(rest[0] * 37u % 9000u, rest.size() - 1);
        std::string field(rest.begin() + 1, rest.begin() + 1 + static_cast<long>(len));
        rest.erase(rest.begin(), rest.begin() + 1 + static_cast<long>(len));
        OSErr s = writer.WriteFld(field.data(), static_cast<SInt32>(field.size()));
        if (s == noErr)
            fields.push_back(field);
        else if (fieldStatus == noErr)
            fieldStatus = s;
    }
    OSErr sent = writer.WriteMsg(0x52454331); // "REC1"
    // WriteMsg must report that same first failure and then send nothing.
    CHECK(sent == fieldStatus);
    if (sent != noErr) {
        CHECK(out.sent.empty());
        return;
    }
    CHECK(static_cast<SInt32>(out.sent.size()) <= writer.GetMaxOutBufLen());

    // Read it back through an endpoint that delivers the bytes sent.
    FuzzComm back;
    back.stream.assign(out.sent.begin(), out.sent.end());
    CTavrelCon reader(&back);
    UInt32 type = 0;
    CHECK(reader.ReadMsg(&type) == noErr);
    CHECK(type == 0x52454331);
    for (const std::string& f : fields) {
        CHECK(reader.ReadFldLen() == f.size());
        std::string got(f.size(), '\0');
        SInt32 copied = -1;
        CHECK(reader.ReadFld(got.data(), static_cast<SInt32>(got.size()), &copied) == noErr);
        CHECK(copied == static_cast<SInt32>(f.size()) && got == f);
    }
    // Reading every field back must consume exactly the received record.
    CHECK(reader.GetInIdx() == reader.GetInRecvLen());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetSysLogSink(&Discard, nullptr);
    Input in(data, size);
    uint8_t flags = in.Byte();
    uint8_t capacity = in.Byte();
    std::vector<uint8_t> ops = in.Bytes(in.Byte());
    std::vector<uint8_t> chunks = in.Bytes(in.Byte());

    CTavrelCon con;
    // Both buffer limits are set to the same size, so a written record can overflow either one.
    if (Capacity(capacity) != CTavrelCon::kDefaultBufLen) {
        con.SetMaxInBufLen(Capacity(capacity));
        con.SetMaxOutBufLen(Capacity(capacity));
    }
    // Flag bit 1 picks round-trip mode, and the rest of the input becomes fields to write.
    if (flags & 1) {
        RoundTrip(con, in);
        return 0;
    }
    FuzzComm comm;
    comm.stream = in.Rest();
    comm.chunks = chunks;
    comm.endStatus = (flags & 2) ? OSErr{noErr} : OSErr{kVoskanCommErr};
    con.SetCommPtr(&comm);
    ReadRecords(con, comm, ops);
    return 0;
}
