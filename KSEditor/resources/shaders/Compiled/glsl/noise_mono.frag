#version 330 core
// Grey grain that changes with the time.
in vec2 v_texcoord0;

uniform vec4 u_alpha;  // x: opacity
uniform vec4 u_time;   // time, target width, height

out vec4 o_color;

float Hash(vec2 p, float seed)
{
    p = fract(p * vec2(0.1031, 0.1030) + seed * 0.7139);
    p += dot(p, p.yx + 33.33);
    return fract((p.x + p.y) * p.x);
}

void main()
{
    vec2 cell = floor(v_texcoord0 * u_time.yz);
    float value = Hash(cell, fract(u_time.x * 0.6180339) * 97.0);
    o_color = vec4(vec3(value), u_alpha.x);
}
