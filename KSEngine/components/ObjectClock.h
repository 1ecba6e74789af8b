#pragma once

#include <cstdint>

namespace KS {

class GameObject;
class TimeManager;

// The clock an object runs by: its own clock id, else that of its nearest
// ancestor whose id is not 0, else clock 0.
uint64_t FindObjectClockID(const GameObject& object);

// Delta and time of that clock, scaled, in seconds; 0 without a time manager.
float ObjectClockDelta(const GameObject& object, TimeManager* time);
float ObjectClockTime(const GameObject& object, TimeManager* time);

} // namespace KS
