// A small stand-in for GoogleTest, so the container's portable tests also run natively under the
// sanitizers. It knows TEST, TEST_F and the EXPECT_/ASSERT_ checks those tests use.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace testing {

// RunAll makes a fresh instance for each test and calls SetUp, TestBody and TearDown in that
// order.
class Test {
public:
    virtual ~Test() = default;
    virtual void SetUp() {}
    virtual void TearDown() {}
    virtual void TestBody() = 0;
};

// The name is "Suite.Name". make returns a new heap object, which RunAll owns through a
// unique_ptr.
struct Registered {
    std::string name;
    std::function<Test*()> make;
};

// A function-local static, so tests registered from static initialisers in any translation unit
// find the list already built.
inline std::vector<Registered>& Registry() {
    static std::vector<Registered> r;
    return r;
}
// Failures of all tests together; RunAll compares it before and after each test.
inline int& Failures() {
    static int n = 0;
    return n;
}
// Returns true only so that it can initialise a namespace-scope static bool, which is what runs it
// at load time.
inline bool Register(std::string name, std::function<Test*()> make) {
    Registry().push_back({std::move(name), std::move(make)});
    return true;
}

// Detects through void_t whether const T can be written to an ostream with <<.
template <class T, class = void>
struct Printable : std::false_type {};
template <class T>
struct Printable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>> : std::true_type {};

// uint8_t and int8_t print as numbers rather than characters, and types with no << print as
// "<value>".
template <class T>
std::string Show(const T& v) {
    if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>) {
        return std::to_string(int(v));
    } else if constexpr (Printable<T>::value) {
        std::ostringstream s;
        s << v;
        return s.str();
    } else {
        return "<value>";
    }
}

inline void Fail(const char* file, int line, const std::string& what) {
    ++Failures();
    std::cerr << file << ":" << line << ": FAILED " << what << "\n";
}

// Holds the extra text of a failed check; each piece goes through Show.
struct Message {
    std::ostringstream text;
    template <class T>
    Message& operator<<(const T& v) {
        text << Show(v);
        return *this;
    }
};

// Because << binds tighter than =, "Reporter{...} = Message() << x << y" builds the whole message
// first and then reports it. The operator returns void, so ASSERT's "return Reporter... = ..."
// works only in functions returning void.
struct Reporter {
    const char* file;
    int line;
    std::string what;
    void operator=(const Message& m) const { Fail(file, line, what + " " + m.text.str()); }
};

// An empty string means the comparison held. Otherwise it returns the text and both values, such
// as "a == b: 1 vs 2".
template <class A, class B, class F>
std::string Cmp(const A& a, const B& b, F f, const char* text) {
    if (f(a, b)) return "";
    return std::string(text) + ": " + Show(a) + " vs " + Show(b);
}

inline int RunAll() {
    for (auto& t : Registry()) {
        int before = Failures();
        try {
            std::unique_ptr<Test> test(t.make());
            test->SetUp();
            test->TestBody();
            test->TearDown();
        } catch (const std::exception& e) {
            Fail(t.name.c_str(), 0, std::string("uncaught exception: ") + e.what());
        } catch (...) {
            Fail(t.name.c_str(), 0, "uncaught exception");
        }
        std::cerr << (Failures() == before ? "[ OK ] " : "[FAIL] ") << t.name << "\n";
    }
    std::cerr << Registry().size() << " tests, " << Failures() << " failures\n";
    return Failures() == 0 ? 0 : 1;
}

}  // namespace testing

// Declares the test struct on Base, registers it through a static bool, and opens the definition
// of TestBody, so the braces after TEST become its body.
#define GLIMMORA_SHIM_TEST(Suite, Name, Base)                                                      \
    struct Suite##_##Name##_Test : Base {                                                          \
        void TestBody() override;                                                                  \
    };                                                                                             \
    static bool Suite##_##Name##_registered =                                                      \
        ::testing::Register(#Suite "." #Name, [] { return new Suite##_##Name##_Test; });           \
    void Suite##_##Name##_Test::TestBody()

#define TEST(Suite, Name) GLIMMORA_SHIM_TEST(Suite, Name, ::testing::Test)
#define TEST_F(Fixture, Name) GLIMMORA_SHIM_TEST(Fixture, Name, Fixture)

// Failure messages take extra text with <<, as GoogleTest's do.
#define GLIMMORA_SHIM_CMP(a, b, op, ret)                                                               \
    if (std::string shim_r = ::testing::Cmp((a), (b), [](const auto& x, const auto& y) { return bool(x op y); }, \
                                            #a " " #op " " #b);                                        \
        shim_r.empty())                                                                                \
        ;                                                                                              \
    else                                                                                               \
        ret ::testing::Reporter{__FILE__, __LINE__, shim_r} = ::testing::Message()

// The comparison has an empty then-branch, so the reporting else can be extended by trailing <<
// text, and an enclosing if/else cannot capture it. EXPECT forms put nothing before the report.
#define EXPECT_EQ(a, b) GLIMMORA_SHIM_CMP(a, b, ==, )
#define EXPECT_NE(a, b) GLIMMORA_SHIM_CMP(a, b, !=, )
#define EXPECT_LT(a, b) GLIMMORA_SHIM_CMP(a, b, <, )
#define EXPECT_LE(a, b) GLIMMORA_SHIM_CMP(a, b, <=, )
#define EXPECT_GT(a, b) GLIMMORA_SHIM_CMP(a, b, >, )
#define EXPECT_GE(a, b) GLIMMORA_SHIM_CMP(a, b, >=, )
// ASSERT forms put return before the report, leaving the enclosing function after the failure is
// recorded.
#define ASSERT_EQ(a, b) GLIMMORA_SHIM_CMP(a, b, ==, return)
#define ASSERT_NE(a, b) GLIMMORA_SHIM_CMP(a, b, !=, return)
#define ASSERT_LE(a, b) GLIMMORA_SHIM_CMP(a, b, <=, return)
#define ASSERT_GE(a, b) GLIMMORA_SHIM_CMP(a, b, >=, return)
#define ASSERT_LT(a, b) GLIMMORA_SHIM_CMP(a, b, <, return)
#define ASSERT_GT(a, b) GLIMMORA_SHIM_CMP(a, b, >, return)
// Shown as bool, so a failure reads "bool(c) == true: 0 vs 1".
#define EXPECT_TRUE(c) GLIMMORA_SHIM_CMP(bool(c), true, ==, )
#define EXPECT_FALSE(c) GLIMMORA_SHIM_CMP(bool(c), false, ==, )
#define ASSERT_TRUE(c) GLIMMORA_SHIM_CMP(bool(c), true, ==, return)
#define ASSERT_FALSE(c) GLIMMORA_SHIM_CMP(bool(c), false, ==, return)
// Both sides are turned into std::string, so the text is compared rather than the pointers.
#define EXPECT_STREQ(a, b) GLIMMORA_SHIM_CMP(std::string(a), std::string(b), ==, )

// Passes only if stmt throws type or something derived from it. Another exception is swallowed
// and, like no exception at all, counts as a failure.
#define GLIMMORA_SHIM_THROW(stmt, type, onFail)                                                 \
    do {                                                                                        \
        bool shim_caught = false;                                                               \
        try {                                                                                   \
            stmt;                                                                               \
        } catch (const type&) {                                                                 \
            shim_caught = true;                                                                 \
        } catch (...) {                                                                         \
        }                                                                                       \
        if (!shim_caught) {                                                                     \
            ::testing::Fail(__FILE__, __LINE__, "expected " #type " from " #stmt);             \
            onFail;                                                                             \
        }                                                                                       \
    } while (0)
#define EXPECT_THROW(stmt, type) GLIMMORA_SHIM_THROW(stmt, type, (void)0)
#define ASSERT_THROW(stmt, type) GLIMMORA_SHIM_THROW(stmt, type, return)
// Only std::exception and types derived from it are caught here; anything else reaches RunAll and
// is reported as an uncaught exception.
#define EXPECT_NO_THROW(stmt)                                                                   \
    do {                                                                                        \
        try {                                                                                   \
            stmt;                                                                               \
        } catch (const std::exception& shim_e) {                                                \
            ::testing::Fail(__FILE__, __LINE__, std::string("unexpected exception: ") + shim_e.what()); \
        }                                                                                       \
    } while (0)
// Records the failure but does not return.
#define ASSERT_NO_THROW(stmt) EXPECT_NO_THROW(stmt)
// The argument is discarded unevaluated.
#define SCOPED_TRACE(x) (void)0
