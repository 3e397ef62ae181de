#include "ppd/Settings.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "ppd/TextConverter.h"

namespace {

constexpr UInt32 kMarkerTag = 1000;
constexpr SInt32 kMarkerId = 1001;
constexpr UInt32 kMarkerValue = 1024;

// A new empty handle, from temporary memory when the application heap has none.
Handle NewEmptyHandle() {
    Handle h = NewHandle(0);
    if (h == nullptr) {
        OSErr ignored;
        h = TempNewHandle(0, &ignored);
    }
    return h;
}

void Swap16(unsigned char* p) {
    std::swap(p[0], p[1]);
}

void Swap32(unsigned char* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

} // namespace

Settings::Settings() : mCollection(NewCollection()) {
    if (mCollection == nullptr) {
        mLastError = memFullErr;
    }
}

Settings::Settings(OpaqueCollection*& collection) : mCollection(collection) {}

Settings::Settings(char** flattened) {
    if (flattened == nullptr) {
        mLastError = paramErr;
        return;
    }
    mCollection = NewCollection();
    if (mCollection == nullptr) {
        mLastError = memFullErr;
        return;
    }
    mLastError = UnflattenCollectionFromHdl(mCollection, flattened);
    if (mLastError != noErr) {
        DisposeCollection(mCollection);
        mCollection = nullptr;
    }
}

Settings::Settings(const Settings& other) : mLastError(other.mLastError) {
    if (other.mCollection == nullptr) {
        return;
    }
    mCollection = NewCollection();
    if (mCollection != nullptr && CopyCollection(other.mCollection, mCollection) == nullptr) {
        DisposeCollection(mCollection);
        mCollection = nullptr;
    }
    if (mCollection == nullptr) {
        mLastError = memFullErr;
    }
}

Settings& Settings::operator=(const Settings& other) {
    if (this == &other) {
        return *this;
    }
    mCursor = 0;
    if (other.mCollection == nullptr) {
        DisposeCollection(mCollection);
        mCollection = nullptr;
        mLastError = other.mLastError;
        return *this;
    }
    Collection target = mCollection != nullptr ? mCollection : NewCollection();
    if (target == nullptr || CopyCollection(other.mCollection, target) == nullptr) {
        if (target != mCollection) {
            DisposeCollection(target);
        }
        mLastError = memFullErr; // this store keeps what it held
        return *this;
    }
    mCollection = target;
    mLastError = other.mLastError;
    return *this;
}

Settings::~Settings() {
    DisposeCollection(mCollection);
}

OSErr Settings::Add(const UInt32& tag, const SInt32& id, const void* data, SInt32 size) {
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    return Result(AddCollectionItem(mCollection, tag, id, size, data));
}

OSErr Settings::Set(const UInt32& tag, const SInt32& id, const void* data, SInt32 size) {
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    SInt32 index = 0;
    OSErr err = GetCollectionItemInfo(mCollection, tag, id, &index, nullptr, nullptr);
    if (err != noErr) {
        return Result(err);
    }
    return Result(ReplaceIndexedCollectionItem(mCollection, index, size, data));
}

OSErr Settings::Get(const UInt32& tag, const SInt32& id, void* buffer, SInt32& size, bool swap) {
    mLastError = noErr;
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    SInt32 itemSize = 0;
    OSErr err = GetCollectionItemInfo(mCollection, tag, id, nullptr, &itemSize, nullptr);
    if (err != noErr) {
        size = 0;
        return Result(err);
    }
    if (buffer == nullptr) {
        size = itemSize;
        return Result(noErr);
    }
    if (size < itemSize) {
        // Never write past the caller's buffer: report the size needed instead.
        size = itemSize;
        return Result(paramErr);
    }
    SInt32 copied = itemSize;
    err = GetCollectionItem(mCollection, tag, id, &copied, buffer);
    size = itemSize;
    if (err != noErr) {
        return Result(err);
    }
    if (swap) {
        return FixEndianness(buffer, size, true);
    }
    return Result(noErr);
}

OSErr Settings::Remove(const UInt32& tag, const SInt32& id) {
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    return Result(RemoveCollectionItem(mCollection, tag, id));
}

OSErr Settings::Lock(const UInt32& tag, const SInt32& id) {
    return SetAttribute(tag, id, static_cast<SInt32>(kCollectionLockMask), true);
}

OSErr Settings::Unlock(const UInt32& tag, const SInt32& id) {
    return SetAttribute(tag, id, static_cast<SInt32>(kCollectionLockMask), false);
}

OSErr Settings::SetAttribute(const UInt32& tag, const SInt32& id, const SInt32& mask,
                             const bool& on) {
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    auto bits = static_cast<UInt32>(mask);
    return Result(SetCollectionItemInfo(mCollection, tag, id, bits, on ? bits : 0));
}

OSErr Settings::Report(SInt32 index, UInt32& tag, SInt32& id, SInt32& size, SInt32& attributes) {
    CollectionTag itemTag = 0;
    OSErr err = GetIndexedCollectionItemInfo(mCollection, index, &itemTag, &id, &size, &attributes);
    tag = itemTag;
    return Result(err);
}

OSErr Settings::First(UInt32& tag, SInt32& id, SInt32& size, SInt32& attributes) {
    tag = 0;
    id = 0;
    size = 0;
    attributes = 0;
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    if (CountCollectionItems(mCollection) == 0) {
        return Result(kSettingsEmpty);
    }
    mCursor = 1;
    return Report(mCursor, tag, id, size, attributes);
}

OSErr Settings::Next(UInt32& tag, SInt32& id, SInt32& size, SInt32& attributes) {
    tag = 0;
    id = 0;
    size = 0;
    attributes = 0;
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    SInt32 count = CountCollectionItems(mCollection);
    if (count == 0) {
        return Result(kSettingsEmpty);
    }
    if (mCursor >= count) {
        mCursor = count; // stay past the end: every further Next reports the same
        return Result(kSettingsNoMoreItems);
    }
    ++mCursor;
    return Report(mCursor, tag, id, size, attributes);
}

SInt32 Settings::Count() const {
    return mCollection == nullptr ? 0 : CountCollectionItems(mCollection);
}

OSErr Settings::Save(DataStream* stream) {
    mLastError = noErr;
    if (stream == nullptr || !stream->valid()) {
        return Result(kSettingsNoStream);
    }
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    Handle flattened = NewEmptyHandle();
    if (flattened == nullptr) {
        return Result(memFullErr);
    }
    OSErr err = FlattenCollectionToHdl(mCollection, flattened);
    if (err == noErr) {
        Size length = GetHandleSize(flattened);
        if (!stream->out(*flattened, static_cast<UInt32>(length))) {
            err = stream->lastError() != noErr ? stream->lastError() : static_cast<OSErr>(ioErr);
        }
    }
    DisposeHandle(flattened);
    return Result(err);
}

OSErr Settings::Read(DataStream* stream, UInt32 size) {
    mLastError = noErr;
    if (stream == nullptr || !stream->valid()) {
        return Result(kSettingsNoStream);
    }
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    if (size == 0) {
        size = stream->dataSize();
    }
    if (size == 0) {
        return Result(noErr);
    }
    if (size > stream->dataSize()) {
        return Result(eofErr);
    }
    Handle flattened = NewHandle(static_cast<Size>(size));
    if (flattened == nullptr) {
        OSErr ignored;
        flattened = TempNewHandle(static_cast<Size>(size), &ignored);
    }
    if (flattened == nullptr) {
        return Result(memFullErr);
    }
    UInt32 got = 0;
    SInt16 streamError = noErr;
    OSErr err;
    if (!stream->in(*flattened, size, &got, &streamError) || got != size) {
        err = streamError != noErr ? streamError : static_cast<OSErr>(eofErr);
    } else {
        err = UnflattenCollectionFromHdl(mCollection, flattened);
    }
    DisposeHandle(flattened);
    return Result(err);
}

OSErr Settings::GetSettingsHandle(char*** out) {
    if (out == nullptr) {
        return Result(paramErr);
    }
    *out = nullptr;
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    Handle flattened = NewEmptyHandle();
    if (flattened == nullptr) {
        return Result(memFullErr);
    }
    OSErr err = FlattenCollectionToHdl(mCollection, flattened);
    if (err != noErr) {
        DisposeHandle(flattened);
        return Result(err);
    }
    *out = flattened;
    return Result(noErr);
}

bool Settings::WrittenInOtherByteOrder() const {
    if (mCollection == nullptr) {
        return false;
    }
    UInt32 value = 0;
    SInt32 size = sizeof(value);
    if (GetCollectionItem(mCollection, kSettingsProbeTag, kSettingsProbeId, &size, &value) ==
            noErr &&
        size == sizeof(value)) {
        if (value > kSettingsProbeLimit) {
            return true;
        }
        if (value != 0) {
            return false;
        }
    }
    // No pages to tell by: the marker 1024 tells as well.
    value = 0;
    size = sizeof(value);
    return GetCollectionItem(mCollection, kMarkerTag, kMarkerId, &size, &value) == noErr &&
           size == sizeof(value) && value == __builtin_bswap32(kMarkerValue);
}

OSErr Settings::FixEndianness(void* value, SInt32 size, bool swap) {
    if (!swap || value == nullptr) {
        return mLastError;
    }
    if (size != 2 && size != 4 && size != static_cast<SInt32>(sizeof(FSSpec))) {
        return Result(kSettingsCannotSwap);
    }
    if (WrittenInOtherByteOrder()) {
        auto* bytes = static_cast<unsigned char*>(value);
        if (size == 2) {
            Swap16(bytes);
        } else if (size == 4) {
            Swap32(bytes);
        } else {
            // FSSpec: 16-bit volume, 32-bit directory id; the name is bytes.
            Swap16(bytes + offsetof(FSSpec, vRefNum));
            Swap32(bytes + offsetof(FSSpec, parID));
        }
    }
    return Result(noErr);
}

CString* GetSettingsString(Settings& settings, const UInt32& tag, const SInt32& id) {
    SInt32 size = 0;
    if (settings.Get(tag, id, nullptr, size, false) != noErr || size <= 0) {
        return nullptr;
    }
    std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
    if (!text) {
        return nullptr;
    }
    SInt32 got = size;
    if (settings.Get(tag, id, text.get(), got, false) != noErr || got != size) {
        return nullptr;
    }
    text[static_cast<size_t>(size)] = '\0';
    auto* result = new (std::nothrow) CString(text.get());
    if (result != nullptr && static_cast<const char*>(*result) == nullptr && text[0] != '\0') {
        delete result; // the copy could not get memory
        return nullptr;
    }
    return result;
}

CFStringRef GetSettingsCFString(Settings& settings, const UInt32& tag, const SInt32& id) {
    SInt32 size = 0;
    if (settings.Get(tag, id, nullptr, size, false) != noErr || size <= 0) {
        return nullptr;
    }
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size_t(size)]);
    if (!bytes) {
        return nullptr;
    }
    SInt32 got = size;
    if (settings.Get(tag, id, bytes.get(), got, false) != noErr || got != size) {
        return nullptr;
    }
    return ExtenalToCFString(bytes.get(), size);
}
