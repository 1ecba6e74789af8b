#version 330 core
// The UI's vertices: pixel positions, y down, through the view's orthographic projection.
in vec2 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;

uniform mat4 u_viewProj;

out vec2 v_texcoord0;
out vec4 v_color0;

void main()
{
    gl_Position = u_viewProj * vec4(a_position, 0.0, 1.0);
    v_texcoord0 = a_texcoord0;
    v_color0 = a_color0;
}
