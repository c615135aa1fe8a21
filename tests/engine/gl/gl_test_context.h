// A GL test fixture: one strict ES 2.0 context current on the test thread, state records cleaned up.
#pragma once

#include "engine/gl/gl_state.h"
#include "platform/gles/gles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace larch::gltest {

class GLStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        display_ = platform::GLDisplay::open(&error);
        ASSERT_TRUE(display_) << error;
        context_ = platform::GLContextHandle::create(display_, {}, &error);
        ASSERT_TRUE(context_) << error;
        ASSERT_TRUE(context_->makeCurrent());
    }
    void TearDown() override {
        GLState::current = nullptr;
        context_.reset();
    }

    // A state record for the current context, with its attribute table, made current.
    std::unique_ptr<GLState> makeState(bool current = true) {
        auto state = std::make_unique<GLState>();
        state->initVertexAttribs();
        if (current) GLState::makeCurrent(state.get(), false);
        return state;
    }

    std::shared_ptr<platform::GLDisplay> display_;
    std::unique_ptr<platform::GLContextHandle> context_;
};

}  // namespace larch::gltest
