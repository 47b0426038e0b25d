#pragma once

#include <utility>

// Sets one of the program's replaceable hooks (a static setter taking a
// std::function: a dialog runner, a print output, a file chooser) for the
// scope and puts the program's own behaviour back when the scope ends, also
// when a failed assertion leaves the test early.
//
//     const ScopedHook output(&TqrepReport::SetOutput, [&](TqrepReport& r, bool) { ... });
template <class Setter>
class ScopedHook {
public:
    template <class Hook>
    ScopedHook(Setter setter, Hook&& hook) : m_setter(setter)
    {
        m_setter(std::forward<Hook>(hook));
    }
    ~ScopedHook() { m_setter({}); }

    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Setter m_setter;
};
