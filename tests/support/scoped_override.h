// Keeps what some globals hold (hook tables, hooks, game words) and puts it
// back when the object goes, so that a test may change them for its own
// scope only:
//
//     testing_support::ScopedOverride keep(displayHooks, QuitReason);
//     displayHooks.lowDetail = [] { return true; };
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace testing_support {

namespace detail {

template <class T>
class Kept {
public:
    explicit Kept(T& target) : target_(target), value_(target) {}
    void restore() { target_ = value_; }

private:
    T& target_;
    T value_;
};

// Arrays (a level name, a table of words) are kept as their bytes.
template <class T, std::size_t N>
class Kept<T[N]> {
public:
    static_assert(std::is_trivially_copyable_v<T>);
    explicit Kept(T (&target)[N]) : target_(target) { std::memcpy(value_.data(), target, sizeof target); }
    void restore() { std::memcpy(target_, value_.data(), sizeof target_); }

private:
    T (&target_)[N];
    std::array<unsigned char, sizeof(T[N])> value_;
};

}  // namespace detail

template <class... T>
class ScopedOverride {
public:
    explicit ScopedOverride(T&... targets) : kept_(detail::Kept<T>(targets)...) {}
    ~ScopedOverride()
    {
        std::apply([](auto&... kept) { (kept.restore(), ...); }, kept_);
    }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    std::tuple<detail::Kept<T>...> kept_;
};

}  // namespace testing_support
