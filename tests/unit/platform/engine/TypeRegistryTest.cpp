// The type registry: one class per type name.
#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace rr {
namespace {

// The two classes differ in one reflected field: this one has top and SecondSpeedo has none, so a
// lookup of that field later shows which of them an entry describes.
class FirstSpeedo : public Component {
 public:
  float top = 1;
  static void Reflect(TypeBuilder<FirstSpeedo>& t) { t.Field("top", &FirstSpeedo::top); }
};
class SecondSpeedo : public Component {
 public:
  static void Reflect(TypeBuilder<SecondSpeedo>&) {}
};

TEST(TypeRegistryTest, ASecondClassUnderATakenNameIsRefusedAndTheFirstKeepsIt) {
  TypeRegistry& r = TypeRegistry::Instance();
  r.Add<FirstSpeedo>("Speedo");
  try {
    // FAIL() returns from the test, so the lookups below run only after a throw. An exception that
    // is not a std::logic_error escapes the catch and fails the test as well.
    r.Add<SecondSpeedo>("Speedo");
    FAIL() << "the second registration was accepted";
  } catch (const std::logic_error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("\"Speedo\""), std::string::npos) << what;
    EXPECT_NE(what.find("SecondSpeedo"), std::string::npos) << what;
    EXPECT_NE(what.find("FirstSpeedo"), std::string::npos) << what;
  }
  const ComponentType* t = r.Find("Speedo");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(*t->cpp == typeid(FirstSpeedo));
  EXPECT_NE(t->FindField("top"), nullptr);
  // Looks up by C++ type instead of by name: the refused class must not be left half registered.
  EXPECT_EQ(r.Of<SecondSpeedo>(), nullptr);

  // Registering the same class again (every test world does) is not a duplicate.
  EXPECT_NO_THROW(r.Add<FirstSpeedo>("Speedo"));
  EXPECT_EQ(r.Find("Speedo"), t);
}

}  // namespace
}  // namespace rr
