// CFRef: a scoped holder for one CoreFoundation reference. It releases what it holds when it
// goes out of scope, on every path. Adopt a reference the caller owns (Create/Copy rule) with
// the constructor or reset(); take an extra reference to a borrowed one (Get rule) with
// CFRef<T>::Retain().
#pragma once

#include "platform/cf/CFBase.h"

#include <utility>

template <typename T> class CFRef {
public:
    CFRef() = default;
    explicit CFRef(T adopted) : mRef(adopted) {}
    CFRef(const CFRef& other) : mRef(other.mRef) {
        if (mRef != nullptr) {
            CFRetain(mRef);
        }
    }
    CFRef(CFRef&& other) noexcept : mRef(other.release()) {}
    CFRef& operator=(CFRef other) noexcept {
        std::swap(mRef, other.mRef);
        return *this;
    }
    ~CFRef() { reset(); }

    // A holder with its own reference to a borrowed object.
    static CFRef Retain(T borrowed) {
        if (borrowed != nullptr) {
            CFRetain(borrowed);
        }
        return CFRef(borrowed);
    }

    T get() const { return mRef; }
    explicit operator bool() const { return mRef != nullptr; }

    // Gives up ownership: the caller now owns the reference.
    [[nodiscard]] T release() { return std::exchange(mRef, nullptr); }

    // Releases the current reference and adopts another.
    void reset(T adopted = nullptr) {
        T old = std::exchange(mRef, adopted);
        if (old != nullptr) {
            CFRelease(old);
        }
    }

private:
    T mRef = nullptr;
};
