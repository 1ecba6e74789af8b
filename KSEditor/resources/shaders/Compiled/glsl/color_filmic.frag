#version 330 core
// A filmic tone curve: a toe in the shadows and a soft shoulder in the highlights.
in vec2 v_texcoord0;

uniform sampler2D s_tex;

out vec4 o_color;

void main()
{
    vec3 x = texture(s_tex, v_texcoord0).rgb;
    vec3 mapped = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
    o_color = vec4(mapped, 1.0);
}
