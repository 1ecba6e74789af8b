#version 330 core
// Red and blue sampled apart, as through a cheap lens.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_offset;  // red offset u, v; blue offset u, v

out vec4 o_color;

void main()
{
    float r = texture(s_tex, v_texcoord0 + u_offset.xy).r;
    float g = texture(s_tex, v_texcoord0).g;
    float b = texture(s_tex, v_texcoord0 + u_offset.zw).b;
    o_color = vec4(r, g, b, 1.0);
}
