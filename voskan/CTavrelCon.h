// The Tavrel record protocol: typed records of length-prefixed fields over a comm endpoint.
//
// One record (numbers big-endian, no padding):
//   4 bytes  message type (a four-character code sent as its characters, e.g. "SCAC")
//   4 bytes  body length: the bytes after this header
//   fields   back to back, each a 16-bit length n and n bytes
// A 16-bit number is a field of length 2, a 32-bit number one of length 4. A record, header
// included, never exceeds the buffer capacity (8192 bytes), so a body holds at most 8184 bytes.
//
// Writing collects fields into the send buffer and WriteMsg sends the record whole. A field that
// does not fit is an error, and the record it belonged to is then refused as a whole rather than
// sent without it. Reading takes exactly one record from the endpoint; every length read from the
// wire is checked against the bytes actually received.
#pragma once

#include <memory>

#include "voskan/CProCon.h"
#include "voskan/VoskanErrors.h"

class CTavrelCon : public CProCon {
public:
    static constexpr SInt32 kHdrLen = 8;
    static constexpr SInt32 kDefaultBufLen = 8192;
    static constexpr UInt32 kTypeSCAC = 0x53434143; // "SCAC"

    CTavrelCon();
    explicit CTavrelCon(CComm* comm);
    ~CTavrelCon() override;

    // (Re)allocates the receive or send buffer, zero-filled, with a capacity of n bytes: 0, -50
    // for n below the header length (buffer unchanged), or -108 (no buffer, capacity 0).
    // The read position goes to 0, the write position to the header length.
    OSErr SetMaxInBufLen(SInt32 n);
    OSErr SetMaxOutBufLen(SInt32 n);
    SInt32 GetMaxInBufLen() const { return mInBufLen; }
    SInt32 GetMaxOutBufLen() const { return mOutBufLen; }
    // Zero-fills the send buffer and starts a new record.
    void ClearOutBfr();
    // Moves the read position back to the first field of the received record.
    void ResetInBfr() { mInIdx = kHdrLen; }

    bool SessionComplete() const { return mSessionComplete; }
    SInt32 GetHdrLen() const { return mHdrLen; }
    const UInt8* GetInHdr() const { return mInBufPtr.get(); }
    const UInt8* GetInData() const { return mInBufPtr ? mInBufPtr.get() + kHdrLen : nullptr; }
    // The body bytes of the record in the receive buffer (never more than were received).
    UInt32 GetInDataLen() const;
    // The read position, counted from the start of the receive buffer (header included).
    SInt32 GetInIdx() const { return mInIdx; }
    // The bytes of the current record received so far, header included.
    SInt32 GetInRecvLen() const { return mInRecv; }
    // The write position, counted from the start of the send buffer, and the buffer itself.
    SInt32 GetOutIdx() const { return mOutIdx; }
    const UInt8* GetOutBuf() const { return mOutBufPtr.get(); }

    // --- writing
    // Appends a field of n bytes: 0; -50 for a negative n or missing data; -20 when the field
    // does not fit the record (nothing written). After an error the record is refused by
    // WriteMsg.
    OSErr WriteFld(const char* data, SInt32 n);
    // A field of length 2 or 4 holding v big-endian.
    OSErr WriteFld(UInt16 v);
    OSErr WriteFld(UInt32 v);
    // Sends the record built so far with the type: the endpoint's status (the whole record was
    // sent, or the send failed); -50 without an endpoint (the record is kept); -20 when a field
    // of it was refused; -108 without a send buffer. Afterwards the next field starts a new
    // record. The buffer's bytes are not cleared.
    OSErr WriteMsg(UInt32 type);
    // Sends n bytes unframed: the endpoint's status, or -50 without an endpoint.
    OSErr WriteRawMsg(const char* data, SInt32 n);

    // --- reading
    // Receives one record (header first, then exactly its body) into the receive buffer;
    // *type = its message type (0 until a header has arrived). 0; -50 without an endpoint or
    // receive buffer; -19 when the body would not fit the buffer or the endpoint reports
    // success without delivering; or the endpoint's status when receiving fails, the time-out
    // passes or the peer closes before the record is complete.
    OSErr ReadMsg(UInt32* type);
    // The length of the next field, without consuming it; 0 when no field length is there.
    UInt16 ReadFldLen() const;
    // A copy of the next field's bytes (zero-terminated for convenience; ReadFldLen tells its
    // length). Null for a field of length 0 or when allocation fails, the read position still
    // moving past the field; null without moving when the field is not wholly within the
    // received record.
    std::unique_ptr<char[]> ReadFld();
    // Copies the next field into dest: 0 when it was copied whole; -19 when it is not wholly
    // within the received record (nothing copied, position unchanged); -50 when it is longer
    // than max: the first max bytes are copied, "CTavrelCon::ReadFld, field length mismatch."
    // is logged and the position still moves past the whole field. No terminator is added;
    // *copied (when given) gets the number of bytes copied.
    OSErr ReadFld(char* dest, SInt32 max, SInt32* copied = nullptr);
    // A field of exactly 2 or 4 bytes decoded big-endian: 0; -19 as above; -50 (value unchanged,
    // position past the field, mismatch logged) for a field of any other length.
    OSErr ReadFld(UInt16* v);
    OSErr ReadFld(UInt32* v);
    // Copies up to max bytes from the read position, never beyond the received record, and
    // moves past them: 0 (*got the count); -19 without a receive buffer.
    OSErr ReadRawMsg(char* dest, SInt32 max, SInt32* got);

private:
    void Initialize();
    // Reads from the endpoint until the receive buffer holds `until` bytes of this record.
    OSErr ReceiveUntil(SInt32 until);
    // The bytes of the received record after the read position.
    SInt32 Available() const { return mInRecv > mInIdx ? mInRecv - mInIdx : 0; }
    // Checks that a whole field lies within the received record; *len gets its length.
    bool NextField(UInt16* len) const;
    OSErr ReadNumber(UInt8* out, UInt16 size);
    OSErr Refuse(OSErr status);

    bool mSessionComplete = false;
    SInt32 mHdrLen = kHdrLen;
    std::unique_ptr<UInt8[]> mInBufPtr;
    SInt32 mInBufLen = 0;
    SInt32 mInIdx = 0;
    SInt32 mInRecv = 0;
    std::unique_ptr<UInt8[]> mOutBufPtr;
    SInt32 mOutBufLen = 0;
    SInt32 mOutIdx = 0;
    OSErr mOutError = noErr; // a field of the record being built was refused
};
