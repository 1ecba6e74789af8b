#pragma once

#include "core/FieldInstance.h"

// A reflected record of one field of every type, a field shown only while
// "Mode" is 1, and an array of capacity 256, for the property editor's
// tests and pictures.
namespace FieldTestRecord {

enum Index { kInt = 0, kFloatField = 1, kArray = 3, kString = 4, kList = 7, kObject = 9, kAsset = 11, kListReference = 15,
             kDynamic = 18, kShown = 19 };

extern const char* const kChoices[3];
extern const KS::StructDescription kRecord;
int FieldCount();

} // namespace FieldTestRecord
