// Display lists owned by drawable job objects, in a real (off-screen) OpenGL context.
#include "core/TAVPresentableObject.h"

#include "EglContext.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>

namespace {

// Runs each test with a live off-screen context, so that display lists and the current colour are
// real OpenGL state. A test compiles a colour-setting list under a name taken from a
// TAVPresentableObject, lets the object call it, and reads the red channel back to tell which list
// ran. The context must exist before a list is compiled or queried, so a failed assertion in SetUp
// keeps the test body from running.
class PresentableGL : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(context.ok()) << context.error(); }

    /// Compiles a list that sets the current colour, standing in for an owner's geometry.
    static void compileColorList(int name, float red)
    {
        glNewList(static_cast<GLuint>(name), GL_COMPILE);
        glColor3f(red, 0.0f, 0.0f);
        glEndList();
    }

    static float currentRed()
    {
        // The query writes all four components, so the buffer needs four floats although one is
        // used.
        GLfloat rgba[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, rgba);
        return rgba[0];
    }

    coretest::EglContext context;
};

} // namespace

TEST_F(PresentableGL, CopyGetsFreshNamesAndLeavesTheSourcesListsAlive)
{
    auto source = std::make_unique<TAVPresentableObject>();
    compileColorList(source->GetAISIndex(), 0.25f);
    compileColorList(source->GetAISIndex2(), 0.5f);

    auto copy = std::make_unique<TAVPresentableObject>(*source);
    EXPECT_NE(copy->GetAISIndex(), source->GetAISIndex());
    EXPECT_NE(copy->GetAISIndex(), source->GetAISIndex2());
    EXPECT_NE(copy->GetAISIndex2(), source->GetAISIndex2());
    // Nothing has been compiled under the copy's new name yet, so GL does not count it as a list.
    EXPECT_EQ(glIsList(static_cast<GLuint>(copy->GetAISIndex())), GL_FALSE);

    TAVPresentableObject assigned;
    const int assignedName = assigned.GetAISIndex();
    assigned = *source;
    EXPECT_EQ(assigned.GetAISIndex(), assignedName);

    copy.reset();
    ASSERT_EQ(glIsList(static_cast<GLuint>(source->GetAISIndex())), GL_TRUE);
    ASSERT_EQ(glIsList(static_cast<GLuint>(source->GetAISIndex2())), GL_TRUE);
    source->Display();
    EXPECT_FLOAT_EQ(currentRed(), 0.25f);
    source->Display2();
    EXPECT_FLOAT_EQ(currentRed(), 0.5f);

    // The names are kept in locals because the object is gone by the time glIsList is asked about
    // them.
    const GLuint first = static_cast<GLuint>(source->GetAISIndex());
    const GLuint second = static_cast<GLuint>(source->GetAISIndex2());
    source.reset();
    EXPECT_EQ(glIsList(first), GL_FALSE);
    EXPECT_EQ(glIsList(second), GL_FALSE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PresentableGL, DisplayOfAnUncompiledListCallsNothingButShows)
{
    TAVPresentableObject object;
    object.Erase();
    // The colour is the marker here: a list that set another one would change the 0.75 read back
    // below.
    glColor3f(0.75f, 0.0f, 0.0f);
    object.Display();
    EXPECT_TRUE(object.IsDisplay());
    EXPECT_FLOAT_EQ(currentRed(), 0.75f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
