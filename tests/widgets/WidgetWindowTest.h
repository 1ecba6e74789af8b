#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "support/UITestDriver.h"

// One window at a fixed place whose content the test gives, drawn through
// the UI test driver.
class WidgetWindowTest : public ::testing::Test {
protected:
    WidgetWindowTest(const char* name, ImVec2 pos, ImVec2 size) : mName(name), mPos(pos), mSize(size) {}

    // Sets the content and runs that many frames of it.
    void Show(std::function<void()> content, int frames = 1)
    {
        mContent = std::move(content);
        mDriver.SetUI([this] {
            ImGui::SetNextWindowPos(mPos);
            ImGui::SetNextWindowSize(mSize);
            ImGui::Begin(mName);
            mContent();
            ImGui::End();
        });
        mDriver.Frames(frames);
    }
    // Called by the content: the rectangle of the item it drew last.
    void KeepLast() { mLast = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()); }
    void Press(ImGuiKey key)
    {
        mDriver.KeyDown(key);
        mDriver.Frame();
        mDriver.KeyUp(key);
        mDriver.Frame();
    }

    UITestDriver mDriver;
    std::function<void()> mContent;
    ImRect mLast;

private:
    const char* mName;
    ImVec2 mPos;
    ImVec2 mSize;
};
