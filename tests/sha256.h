#pragma once

#include "upload/sha256.h"

namespace test_support {

using upload::Sha256;

}  // namespace test_support
