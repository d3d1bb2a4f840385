#include "RemoteCutoffTable.h"

namespace ov
{

RemoteCutoffTable::RemoteCutoffTable() : values (65536, 0.0) {}
RemoteCutoffTable::~RemoteCutoffTable() = default;

const RemoteCutoffTable& RemoteCutoffTable::get()
{
    static const RemoteCutoffTable t;
    return t;
}

double RemoteCutoffTable::lookup (double) const noexcept { return 0.0; }

} // namespace ov
