#pragma once
namespace planted {
struct Ends {
  int from = 0, to = 0;
};
}  // namespace planted
