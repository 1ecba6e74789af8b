#version 330 core
// Halves the image with a 4 x 4 box of four bilinear taps; the first step
// keeps only what is brighter than the threshold.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_pixelSize;  // 1 / source size
uniform vec4 u_threshold;  // x: brightness threshold, 0 for none

out vec4 o_color;

void main()
{
    vec2 d = u_pixelSize.xy;
    vec3 sum = texture(s_tex, v_texcoord0 + vec2(-d.x, -d.y)).rgb + texture(s_tex, v_texcoord0 + vec2(d.x, -d.y)).rgb +
               texture(s_tex, v_texcoord0 + vec2(-d.x, d.y)).rgb + texture(s_tex, v_texcoord0 + vec2(d.x, d.y)).rgb;
    vec3 colour = sum * 0.25;
    if (u_threshold.x > 0.0) {
        // A pixel passes by how far its brightest channel rises over the threshold.
        float brightness = max(colour.r, max(colour.g, colour.b));
        colour *= max(brightness - u_threshold.x, 0.0) / max(brightness, 1e-4);
    }
    o_color = vec4(colour, 1.0);
}
