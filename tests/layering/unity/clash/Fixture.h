#pragma once
namespace planted {
struct Held {
  int value = 3;
};
}  // namespace planted
