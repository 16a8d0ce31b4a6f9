#include "qpx/NumberText.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace qpx {

double OutOfRangeValue(const QByteArray& number)
{
    // Qt's C-locale reading gives infinity exactly when it is too large.
    const double v = QLocale::c().toDouble(QLatin1String(number));
    if (std::isinf(v))
        return std::copysign(std::numeric_limits<double>::max(), v);
    return 0;
}

} // namespace qpx
