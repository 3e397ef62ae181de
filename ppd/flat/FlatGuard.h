// The null guard every flat function shares: a null object gives the empty answer and never
// reaches the member.
#pragma once

namespace flat {

template <typename T, typename R, typename Member> R Call(T* object, R empty, Member member) {
    return object != nullptr ? member(*object) : empty;
}

template <typename T, typename Member> void Do(T* object, Member member) {
    if (object != nullptr)
        member(*object);
}

} // namespace flat
