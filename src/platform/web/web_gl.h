// web_gl.h -- what the browser's GL 1.1 emulation (over WebGL) lacks, done
// by the program: outlined polygons, lines wider than one pixel, and the
// calls that WebGL has no counterpart for. gl.h includes it in the browser
// build only, after the GL headers; the macros route the program's calls
// through these functions, which pass everything else on unchanged.
#pragma once

namespace webgl {

// glPolygonMode: GL_LINE turns the triangles that follow into their edges.
void PolygonMode(GLenum face, GLenum mode);
// glLineWidth: WebGL draws lines one pixel wide; wider GL_LINES become
// quads of that width in the current units, which are pixels in the
// program's 2D mode, the only place it asks for wide lines.
void LineWidth(GLfloat width);
void Begin(GLenum mode);
void End();
void Vertex2i(GLint x, GLint y);
void Vertex2f(GLfloat x, GLfloat y);
void Vertex3f(GLfloat x, GLfloat y, GLfloat z);
// WebGL always interpolates colours (GL_SMOOTH) and corrects perspective:
// the requests are met without a call.
void ShadeModel(GLenum mode);
// The emulation takes a colour given between glBegin and glEnd as part of
// the next vertex only, and then expects one before every vertex: a colour
// given there is repeated before each following vertex of the primitive.
void Color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
void Color3ub(GLubyte r, GLubyte g, GLubyte b);
void Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void Hint(GLenum target, GLenum mode);

}  // namespace webgl

#define glPolygonMode webgl::PolygonMode
#define glLineWidth webgl::LineWidth
#define glBegin webgl::Begin
#define glEnd webgl::End
#define glVertex2i webgl::Vertex2i
#define glVertex2f webgl::Vertex2f
#define glVertex3f webgl::Vertex3f
#define glShadeModel webgl::ShadeModel
#define glColor4ub webgl::Color4ub
#define glColor3ub webgl::Color3ub
#define glColor4f webgl::Color4f
#define glHint webgl::Hint
