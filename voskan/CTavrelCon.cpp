/*
 * Frames a message protocol over a borrowed comm endpoint. Each message is a header, with the type
 * as a big-endian 32-bit value at offset 0 and the body length at offset 4, followed by fields.
 * Each field is a big-endian 16-bit length followed by that many bytes. Writes fill the out buffer
 * after room left for the header, and WriteMsg fills in the header and sends the message. ReadMsg
 * fills the in buffer with one whole message, and the ReadFld calls then walk it through mInIdx.
 */
#include "voskan/CTavrelCon.h"

#include <cstring>
#include <new>

#include "voskan/CComm.h"
#include "voskan/TraceLog.h"

namespace {

constexpr SInt32 kFieldLenSize = 2;
constexpr SInt32 kMaxFieldLen = 0xFFFF;

UInt16 GetBE16(const UInt8* p) {
    return static_cast<UInt16>((p[0] << 8) | p[1]);
}

UInt32 GetBE32(const UInt8* p) {
    return (static_cast<UInt32>(p[0]) << 24) | (static_cast<UInt32>(p[1]) << 16) |
           (static_cast<UInt32>(p[2]) << 8) | p[3];
}

void PutBE16(UInt8* p, UInt16 v) {
    p[0] = static_cast<UInt8>(v >> 8);
    p[1] = static_cast<UInt8>(v);
}

void PutBE32(UInt8* p, UInt32 v) {
    p[0] = static_cast<UInt8>(v >> 24);
    p[1] = static_cast<UInt8>(v >> 16);
    p[2] = static_cast<UInt8>(v >> 8);
    p[3] = static_cast<UInt8>(v);
}

std::unique_ptr<UInt8[]> Allocate(SInt32 n) {
    // Zero-filled and nothrow: a failed allocation gives null, which the buffer setters turn into
    // a length of 0 and memFullErr.
    return std::unique_ptr<UInt8[]>(new (std::nothrow) UInt8[static_cast<size_t>(n)]());
}

void LogMismatch() {
    trace_log(0, "CTavrelCon::ReadFld, field length mismatch.\n");
}

} // namespace

CTavrelCon::CTavrelCon() {
    Initialize();
}

CTavrelCon::CTavrelCon(CComm* comm) : CProCon(comm) {
    Initialize();
}

CTavrelCon::~CTavrelCon() = default;

void CTavrelCon::Initialize() {
    mType = 1;
    mSessionComplete = true;
    mHdrLen = kHdrLen;
    SetMaxInBufLen(kDefaultBufLen);
    SetMaxOutBufLen(kDefaultBufLen);
}

OSErr CTavrelCon::SetMaxInBufLen(SInt32 n) {
    if (n < kHdrLen)
        return paramErr;
    // Replacing the buffer drops any message already received.
    mInBufPtr = Allocate(n);
    mInBufLen = mInBufPtr ? n : 0;
    mInIdx = 0;
    mInRecv = 0;
    return mInBufPtr ? noErr : memFullErr;
}

OSErr CTavrelCon::SetMaxOutBufLen(SInt32 n) {
    if (n < kHdrLen)
        return paramErr;
    mOutBufPtr = Allocate(n);
    mOutBufLen = mOutBufPtr ? n : 0;
    // Writing always starts after the header space, which WriteMsg fills in last.
    mOutIdx = kHdrLen;
    mOutError = noErr;
    return mOutBufPtr ? noErr : memFullErr;
}

void CTavrelCon::ClearOutBfr() {
    if (mOutBufPtr)
        memset(mOutBufPtr.get(), 0, static_cast<size_t>(mOutBufLen));
    mOutIdx = kHdrLen;
    mOutError = noErr;
}

UInt32 CTavrelCon::GetInDataLen() const {
    if (!mInBufPtr || mInRecv < kHdrLen)
        return 0;
    // The smaller of the announced body length and what has actually arrived.
    UInt32 announced = GetBE32(mInBufPtr.get() + 4);
    UInt32 received = static_cast<UInt32>(mInRecv - kHdrLen);
    return announced < received ? announced : received;
}

// --- writing

OSErr CTavrelCon::Refuse(OSErr status) {
    // Only the first error is kept, so a message that failed partway is reported and thrown away
    // by WriteMsg rather than sent short.
    if (mOutError == noErr)
        mOutError = status;
    return status;
}

OSErr CTavrelCon::WriteFld(const char* data, SInt32 n) {
    if (n < 0 || (n > 0 && !data))
        return Refuse(paramErr);
    // The SInt64 sum cannot overflow. For example, "abc" writes 00 03 'a' 'b' 'c' and moves
    // mOutIdx forward by 5.
    if (!mOutBufPtr || n > kMaxFieldLen ||
        static_cast<SInt64>(mOutIdx) + kFieldLenSize + n > mOutBufLen)
        return Refuse(kVoskanWriteErr);
    PutBE16(mOutBufPtr.get() + mOutIdx, static_cast<UInt16>(n));
    if (n > 0)
        memcpy(mOutBufPtr.get() + mOutIdx + kFieldLenSize, data, static_cast<size_t>(n));
    mOutIdx += kFieldLenSize + n;
    return noErr;
}

OSErr CTavrelCon::WriteFld(UInt16 v) {
    UInt8 bytes[2];
    PutBE16(bytes, v);
    return WriteFld(reinterpret_cast<const char*>(bytes), 2);
}

OSErr CTavrelCon::WriteFld(UInt32 v) {
    UInt8 bytes[4];
    PutBE32(bytes, v);
    return WriteFld(reinterpret_cast<const char*>(bytes), 4);
}

OSErr CTavrelCon::WriteMsg(UInt32 type) {
    if (!mCommPtr)
        return paramErr;
    OSErr status;
    if (mOutError != noErr) {
        status = mOutError;
    } else if (!mOutBufPtr) {
        status = memFullErr;
    } else {
        UInt8* out = mOutBufPtr.get();
        PutBE32(out, type);
        PutBE32(out + 4, static_cast<UInt32>(mOutIdx - kHdrLen));
        status = mCommPtr->Write(reinterpret_cast<const char*>(out), mOutIdx);
    }
    // The out index and error are reset whether or not the send succeeded, so every message starts
    // empty.
    mOutIdx = kHdrLen;
    mOutError = noErr;
    return status;
}

OSErr CTavrelCon::WriteRawMsg(const char* data, SInt32 n) {
    if (!mCommPtr)
        return paramErr;
    return mCommPtr->Write(data, n);
}

// --- reading

OSErr CTavrelCon::ReceiveUntil(SInt32 until) {
    char* base = reinterpret_cast<char*>(mInBufPtr.get());
    while (mInRecv < until) {
        SInt32 want = until - mInRecv;
        SInt32 got = 0;
        // Loops because a read may return only part of what was asked for.
        OSErr status = mCommPtr->Read(base + mInRecv, want, &got);
        if (status != noErr)
            return status;
        // A read that returns noErr with no bytes would otherwise loop forever.
        if (got < 1 || got > want)
            return kVoskanReadErr;
        mInRecv += got;
    }
    return noErr;
}

OSErr CTavrelCon::ReadMsg(UInt32* type) {
    if (type)
        *type = 0;
    if (!mCommPtr || !mInBufPtr)
        return paramErr;
    // Resetting here drops any fields left unread from the previous message.
    mInRecv = 0;
    mInIdx = kHdrLen;
    OSErr status = ReceiveUntil(kHdrLen);
    if (status != noErr)
        return status;
    const UInt8* header = mInBufPtr.get();
    if (type)
        *type = GetBE32(header);
    UInt32 body = GetBE32(header + 4);
    // A body larger than the in buffer is refused before any of it is read; the type has already
    // been stored.
    if (body > static_cast<UInt32>(mInBufLen - kHdrLen))
        return kVoskanReadErr;
    return ReceiveUntil(kHdrLen + static_cast<SInt32>(body));
}

bool CTavrelCon::NextField(UInt16* len) const {
    if (!mInBufPtr || Available() < kFieldLenSize)
        return false;
    *len = GetBE16(mInBufPtr.get() + mInIdx);
    // Fails when the announced field runs past the data that is left.
    return kFieldLenSize + static_cast<SInt32>(*len) <= Available();
}

UInt16 CTavrelCon::ReadFldLen() const {
    if (!mInBufPtr || Available() < kFieldLenSize)
        return 0;
    return GetBE16(mInBufPtr.get() + mInIdx);
}

std::unique_ptr<char[]> CTavrelCon::ReadFld() {
    UInt16 len = 0;
    if (!NextField(&len))
        return nullptr;
    const UInt8* from = mInBufPtr.get() + mInIdx + kFieldLenSize;
    // The field is consumed even when it is empty or the copy cannot be allocated, and both cases
    // return null.
    mInIdx += kFieldLenSize + len;
    if (len == 0)
        return nullptr;
    std::unique_ptr<char[]> copy(new (std::nothrow) char[len + 1u]);
    if (copy) {
        memcpy(copy.get(), from, len);
        copy[len] = '\0';
    }
    return copy;
}

OSErr CTavrelCon::ReadFld(char* dest, SInt32 max, SInt32* copied) {
    if (copied)
        *copied = 0;
    if (max < 0 || (!dest && max > 0))
        return paramErr;
    UInt16 len = 0;
    if (!NextField(&len))
        return kVoskanReadErr;
    SInt32 n = len < max ? len : max;
    if (n > 0)
        memcpy(dest, mInBufPtr.get() + mInIdx + kFieldLenSize, static_cast<size_t>(n));
    // The whole field is skipped even when only max bytes were copied. A truncated field then logs
    // and returns paramErr with *copied set.
    mInIdx += kFieldLenSize + len;
    if (copied)
        *copied = n;
    if (len > max) {
        LogMismatch();
        return paramErr;
    }
    return noErr;
}

OSErr CTavrelCon::ReadNumber(UInt8* out, UInt16 size) {
    UInt16 len = 0;
    if (!NextField(&len))
        return kVoskanReadErr;
    const UInt8* from = mInBufPtr.get() + mInIdx + kFieldLenSize;
    // The field is consumed even on a size mismatch, so the next read moves on to the following
    // field.
    mInIdx += kFieldLenSize + len;
    if (len != size) {
        LogMismatch();
        return paramErr;
    }
    memcpy(out, from, size);
    return noErr;
}

OSErr CTavrelCon::ReadFld(UInt16* v) {
    UInt8 bytes[2];
    OSErr status = ReadNumber(bytes, sizeof bytes);
    if (status == noErr && v)
        *v = GetBE16(bytes);
    return status;
}

OSErr CTavrelCon::ReadFld(UInt32* v) {
    UInt8 bytes[4];
    OSErr status = ReadNumber(bytes, sizeof bytes);
    if (status == noErr && v)
        *v = GetBE32(bytes);
    return status;
}

OSErr CTavrelCon::ReadRawMsg(char* dest, SInt32 max, SInt32* got) {
    if (got)
        *got = 0;
    if (!mInBufPtr)
        return kVoskanReadErr;
    if (max < 0 || (!dest && max > 0))
        return paramErr;
    // Raw bytes are taken from the current index without field framing, up to max.
    SInt32 n = Available() < max ? Available() : max;
    if (n > 0)
        memcpy(dest, mInBufPtr.get() + mInIdx, static_cast<size_t>(n));
    mInIdx += n;
    if (got)
        *got = n;
    return noErr;
}
