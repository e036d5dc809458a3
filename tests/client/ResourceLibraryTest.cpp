// Which users get the resource library: it is loaded beside libVexa.so at load time.
#include <fstream>

#include "ClientFixture.h"
#include "vexa/bag.h"
#include "vexa/geometry.h"

namespace {

bool ResourceLibraryLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libResVexa.so") != std::string::npos) return true;
  return false;
}

struct LanguageCase {
  const char* langid;
  const char* rtl;    // KOVA_RTL, null = unset
  const char* rtlui;  // KOVA_RTLUI, null = unset
  bool loaded;
};

class ResourceLibrary : public VexaClient, public ::testing::WithParamInterface<LanguageCase> {
 protected:
  void BeforeLoad() override {
    const LanguageCase& c = GetParam();
    setenv("VEXA_LANGID", c.langid, 1);
    c.rtl ? setenv("KOVA_RTL", c.rtl, 1) : unsetenv("KOVA_RTL");
    c.rtlui ? setenv("KOVA_RTLUI", c.rtlui, 1) : unsetenv("KOVA_RTLUI");
  }
  void TearDown() override {
    VexaClient::TearDown();
    unsetenv("VEXA_LANGID");
    unsetenv("KOVA_RTL");
    unsetenv("KOVA_RTLUI");
  }
};

}  // namespace

TEST_P(ResourceLibrary, ChosenByLanguageAndRightToLeftSwitches) {
  EXPECT_EQ(ResourceLibraryLoaded(), GetParam().loaded);
  // Either way the message texts are there.
  ComPtr<IClassFactory> factory = Factory(CLSID_GeometryBag);
  ComPtr<IKOVAShape> bag;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IKOVAShape, bag.VoidAddress()), S_OK);
  factory.Reset();
  LONG size = 0;
  EXPECT_EQ(bag->get_KOVAShapeSize(&size), E_FAIL);  // an empty bag has no shape: answered with a record
  bag.Reset();
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.Address()), S_OK);
  BSTR description = nullptr;
  info->GetDescription(&description);
  EXPECT_GT(SysStringLen(description), 0u);
  SysFreeString(description);
}

INSTANTIATE_TEST_SUITE_P(Languages, ResourceLibrary,
                         ::testing::Values(LanguageCase{"0x409", nullptr, "true", false},  // English: never
                                           LanguageCase{"0x407", nullptr, nullptr, true},  // German: always
                                           LanguageCase{"0x40D", nullptr, nullptr, false},  // Hebrew, switch off
                                           LanguageCase{"0x40D", nullptr, "yes", true},
                                           LanguageCase{"0x40D", nullptr, "FALSE", false},
                                           LanguageCase{"0x401", "false", "true", false},  // Arabic, RTL off
                                           LanguageCase{"0x401", "", "1", true}),  // empty = default on
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                           return "case" + std::to_string(info.index);
                         });
