#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/TypedComponent.h"

// A component of many reflected fields for tests and benchmarks of field
// edits, registered nowhere. Field i is, by i % 5: an integer, a float shown
// only while field i + 2 is on, a text, a flag, and a list of up to three
// texts. Labels are "Field <i>"; the last field has none (hidden).
class FieldTestComponent : public KS::TypedComponent<'TFLD'> {
public:
    static constexpr int32_t kFieldCount = 200;
    static constexpr int32_t kListCapacity = 3;
    enum Kind : int32_t { kInteger, kFloat, kText, kFlag, kTextList };
    static Kind KindOf(int32_t field) { return Kind(field % 5); }

    const KS::StructDescription* Describe() const override;

    int32_t GetInteger(int32_t field) const { return mIntegers[size_t(field)]; }
    float GetFloat(int32_t field) const { return mFloats[size_t(field)]; }
    const std::string& GetText(int32_t field) const { return mTexts[size_t(field)]; }
    bool GetFlag(int32_t field) const { return mFlags[size_t(field)]; }
    const std::vector<std::string>& GetList(int32_t field) const { return mLists[size_t(field)]; }

protected:
    void FillFields(KS::FieldInstance* cells) override;
    void ApplyFields(const KS::FieldInstance* cells) override;

private:
    std::vector<int32_t> mIntegers = std::vector<int32_t>(kFieldCount);
    std::vector<float> mFloats = std::vector<float>(kFieldCount);
    std::vector<std::string> mTexts = std::vector<std::string>(kFieldCount, "start");
    std::vector<bool> mFlags = std::vector<bool>(kFieldCount);
    std::vector<std::vector<std::string>> mLists = std::vector<std::vector<std::string>>(kFieldCount);
};
