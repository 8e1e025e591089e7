#pragma once

#include <type_traits>

//==============================================================================
/** Runs a call into JUCE's objects so that nothing thrown inside crosses a
    VST3 interface (which would end the host): anything thrown gives the
    fallback answer instead. The proxies route every call through it. */
template <class Call>
auto withoutThrowing (std::invoke_result_t<Call&> fallback, Call&& call) noexcept -> std::invoke_result_t<Call&>
{
    try
    {
        return call();
    }
    catch (...)
    {
        return fallback;
    }
}
