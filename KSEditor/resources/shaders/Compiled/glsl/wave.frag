#version 330 core
// Rows slide sideways along a travelling sine wave.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_wave;        // strength (uv), frequency, speed, seconds
uniform vec4 u_resolution;  // target size

out vec4 o_color;

void main()
{
    vec2 uv = v_texcoord0;
    uv.x += sin(uv.y * u_wave.y + u_wave.w * u_wave.z * 6.2831853) * u_wave.x;
    o_color = vec4(texture(s_tex, uv).rgb, 1.0);
}
