#include "clock.h"

namespace tarnwick {

ClockFace FaceFor(int secondsLeft)
{
    const int m = secondsLeft / 60;
    const int s = secondsLeft % 60;
    ClockFace face;
    face.text = std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
    face.red = m == 0 && s < 30;
    return face;
}

}  // namespace tarnwick
