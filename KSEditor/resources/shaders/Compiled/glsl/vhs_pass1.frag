#version 330 core
// Tape noise and tracking errors: bands of rows jump sideways and hiss.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_pixelSize;   // 1 / size, size
uniform vec4 u_time;        // tape frame, seconds
uniform vec4 u_parameters;  // noise boost, tracking error

out vec4 o_color;

float Hash(float n)
{
    return fract(sin(n) * 43758.5453);
}

void main()
{
    vec2 uv = v_texcoord0;
    float row = floor(uv.y * u_pixelSize.w);
    float band = floor(uv.y * 12.0 + u_time.x * 0.37);
    float jump = (Hash(band + u_time.x) - 0.5) * step(0.8, Hash(band * 1.7 + u_time.x * 0.1));
    uv.x += jump * u_parameters.y * 0.02 + (Hash(row + u_time.x) - 0.5) * u_parameters.y * u_pixelSize.x * 2.0;
    vec3 colour = texture(s_tex, uv).rgb;
    float hiss = Hash(row * 13.1 + floor(uv.x * u_pixelSize.z) * 7.3 + u_time.x) - 0.5;
    colour += hiss * 0.08 * u_parameters.x;
    o_color = vec4(clamp(colour, 0.0, 1.0), 1.0);
}
