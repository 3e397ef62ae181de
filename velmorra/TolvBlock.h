// A block returned by the server interface (a text or a list), freed with tolvane_free exactly
// once, when the holder lets go of it.
#pragma once

#include "platform/tolv/tolv10.h"

#include <cstddef>
#include <utility>

template <typename T> class TolvBlock {
public:
    TolvBlock() = default;
    ~TolvBlock() { reset(); }
    TolvBlock(const TolvBlock&) = delete;
    TolvBlock& operator=(const TolvBlock&) = delete;
    TolvBlock(TolvBlock&& other) noexcept : mBlock(std::exchange(other.mBlock, nullptr)) {}
    TolvBlock& operator=(TolvBlock&& other) noexcept {
        std::swap(mBlock, other.mBlock);
        return *this;
    }

    T* get() const { return mBlock; }
    T& operator[](size_t i) const { return mBlock[i]; }
    explicit operator bool() const { return mBlock != nullptr; }
    // For an out-parameter of an interface call: frees what is held first.
    T** out() {
        reset();
        return &mBlock;
    }
    void reset() { tolvane_free(std::exchange(mBlock, nullptr)); }

private:
    T* mBlock = nullptr;
};

using TolvText = TolvBlock<char>;
using TolvList = TolvBlock<char*>;
