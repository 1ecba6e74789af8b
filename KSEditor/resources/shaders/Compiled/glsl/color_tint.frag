#version 330 core
// Shifts hue, saturation and value, then applies brightness and contrast.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_hsv;                 // hue turn (0..1), saturation and value added
uniform vec4 u_brightnessContrast;  // brightness added, contrast about middle grey

out vec4 o_color;

vec3 ToHSV(vec3 c)
{
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

vec3 ToRGB(vec3 c)
{
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

void main()
{
    vec3 hsv = ToHSV(texture(s_tex, v_texcoord0).rgb);
    hsv.x = fract(hsv.x + u_hsv.x);
    hsv.y = clamp(hsv.y + u_hsv.y, 0.0, 1.0);
    hsv.z = clamp(hsv.z + u_hsv.z, 0.0, 1.0);
    vec3 colour = (ToRGB(hsv) - 0.5) * u_brightnessContrast.y + 0.5 + u_brightnessContrast.x;
    o_color = vec4(clamp(colour, 0.0, 1.0), 1.0);
}
