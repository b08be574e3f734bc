#pragma once
// The program's icon, painted at the sizes a desktop asks for.
#include <QIcon>
#include <array>

namespace runner {

constexpr std::array<int, 7> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

// One image per size of kIconSizes: a rounded square with three linked nodes.
QIcon programIcon();

}  // namespace runner
