#version 330 core
// One quad per particle instance: i_data0 = world x, y, rotation (radians),
// scale; i_data1 = colour.
in vec2 a_position;  // quad corner, 0 or 1 on each axis
in vec4 i_data0;
in vec4 i_data1;

uniform vec4 u_resolutionScale;  // camera size x, y; zoom, zoom
uniform vec4 u_originRotation;   // pan with zoom and offset applied
uniform vec4 u_tintColor;
uniform vec4 u_textureSize;      // particle image width, height in pixels

out vec2 v_texcoord0;
out vec4 v_color0;

void main()
{
    vec2 corner = (a_position - 0.5) * u_textureSize.xy * i_data0.w;
    float c = cos(i_data0.z);
    float s = sin(i_data0.z);
    vec2 turned = vec2(corner.x * c + corner.y * s, -corner.x * s + corner.y * c);
    vec2 stage = (i_data0.xy + turned) * u_resolutionScale.zw + u_originRotation.xy;
    gl_Position = vec4(stage / u_resolutionScale.xy * 2.0 - 1.0, 0.0, 1.0);
    v_texcoord0 = vec2(a_position.x, 1.0 - a_position.y);
    v_color0 = i_data1 * u_tintColor;
}
