#include "core/qpx/Log.h"

namespace qpx {
// Placeholder until the HTTP client lands: reports go nowhere.
void SendLog(const QString&, const QString&, const QString&, const QString&, int, const QString&,
             const QString&, const QString&)
{
}
} // namespace qpx
