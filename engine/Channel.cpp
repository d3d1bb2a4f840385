#include "Channel.h"
#include "RemoteCutoffTable.h"

namespace ov
{

void Biquad::setLowPass (double, double, double) noexcept {}

const TimeConstantRow& timeConstant (int) noexcept
{
    static const TimeConstantRow t[6] {};
    return t[0];
}

Channel::Channel() { calibrate(); }
void Channel::calibrate() { (void) RemoteCutoffTable::get(); }
void Channel::prepare (double newFs) noexcept { fs = newFs; dt = 1.0 / newFs; }
double Channel::processSample (double x, double, bool) noexcept { return x; }

void ProcessPair::operator() (std::array<Channel, 2>& pair, bool, bool, double mainL, double mainR, double, double, double (&out)[2]) const noexcept
{
    out[0] = pair[0].processSample (mainL, 0.0, false);
    out[1] = pair[1].processSample (mainR, 0.0, false);
}

} // namespace ov
