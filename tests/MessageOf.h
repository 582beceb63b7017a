#pragma once
// The message of the exception a call raises, for tests that compare the texts users see.

#include "model/Exceptions.h"

#include <functional>
#include <string>

// Only an E is caught: any other exception fails the test on its way out.
template <class E = Exception> std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message;
    }
    return "<no exception>";
}
